#pragma once

#include "Support/ProcessRunner.h"

#include <memory>

/** A real window manager (openbox) on the tests' X display for as long as
    this object lives, so that journeys meet the stacking, focus and
    transient-for handling a user's desktop gives. Stopped by its process id. */
class ScopedWindowManager
{
public:
    ScopedWindowManager();
    ~ScopedWindowManager();

    /** True once the window manager has taken the display. */
    bool isRunning() const noexcept { return running; }
    juce::String getLog() const { return logFile.loadFileAsString(); }

private:
    juce::File logFile;
    std::unique_ptr<ChildUnderTest> manager;
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedWindowManager)
};
