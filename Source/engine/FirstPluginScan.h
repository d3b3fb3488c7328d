#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

/** The plug-in scan of a first start. When no plug-in descriptions were ever
    kept (the description folder does not exist), the installed plug-ins
    would stay unknown until the user scanned in the plug-in manager; so the
    standard folders of every format (~/.vst3, ~/.lv2 and the system's) are
    scanned as the manager's scan does, each plug-in in a worker process, and
    what was found becomes the description folder.

    The scan runs on a thread of its own; start, cancel and keepFound belong
    to the message thread, the readings may come from any thread. */
class FirstPluginScan
{
public:
    /** The plug-in files (or identifiers) a format finds in its folders. */
    using FileLister = std::function<juce::StringArray (juce::AudioPluginFormat&)>;

    /** True when no descriptions were ever kept: the folder is missing (a
        folder the user emptied in the plug-in manager stays as it is). */
    static bool isNeeded (const juce::File& descriptionFolder);

    /** The plug-ins in the format's standard folders. */
    static juce::StringArray standardFiles (juce::AudioPluginFormat& format);

    explicit FirstPluginScan (juce::AudioPluginFormatManager& formats, FileLister lister = standardFiles);

    /** Cancels a scan under way and waits for it. */
    ~FirstPluginScan();

    void start();

    /** Stops after the plug-in being scanned (its worker is ended at once);
        what was found until then is kept. */
    void cancel();

    bool isFinished() const noexcept { return finished.load(); }
    bool wasCancelled() const noexcept { return cancelled.load(); }

    /** Scanned plug-in files against all, 0 to 1. */
    double getProgress() const noexcept { return progress.load(); }

    /** The file being scanned now. */
    juce::String getCurrentFile() const;

    int getNumFound() const { return list.getNumTypes(); }

    /** Once finished: makes the description folder hold the plug-ins found
        (the folder exists afterwards, also when none was found). */
    juce::Result keepFound (const juce::File& descriptionFolder);

private:
    class Job;

    void run (Job& job);
    void setCurrentFile (const juce::String& file);

    juce::AudioPluginFormatManager& formats;
    FileLister lister;
    juce::KnownPluginList list;
    juce::ThreadPool pool { 1 };
    std::unique_ptr<Job> job;

    std::atomic<bool> running { false }, finished { false }, cancelled { false };
    std::atomic<double> progress { 0.0 };
    juce::CriticalSection currentFileLock;
    juce::String currentFile;

    JUCE_DECLARE_NON_COPYABLE (FirstPluginScan)
};
