#pragma once

#include "engine/BounceThread.h"

#include <atomic>
#include <memory>

/** The main window's running export: its thread, its progress (0 to 1,
    written by the export thread) and the progress window, which reports a
    failure when the export ends. Starting another export first waits for
    the previous thread; going away stops a running export. The progress
    window holds this object weakly. Message thread. */
class ExportSession
{
public:
    ExportSession();
    ~ExportSession();

    /** Starts rendering with these parts and options and shows the progress window. */
    void start (OfflineRenderer::Setup setup, const BounceThread::Options& options);

    /** True when no export runs. */
    bool isFinished() const;

    BounceThread* getThread() const noexcept { return thread.get(); }
    double getProgress() const noexcept { return progress.load(); }

private:
    std::unique_ptr<BounceThread> thread;
    std::atomic<double> progress { 0.0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ExportSession)
    JUCE_DECLARE_NON_COPYABLE (ExportSession)
};
