#pragma once

#include "Support/ProcessRunner.h"

#include <memory>

/** A real window manager (openbox) on the tests' X display for as long as
    this object lives, so that journeys meet the stacking, focus and
    transient-for handling a user's desktop gives. The constructor waits until
    it manages the display, starting it again when it ended before (a manager
    still leaving the display makes it give up). Stopped by its process id. */
class ScopedWindowManager
{
public:
    ScopedWindowManager();
    ~ScopedWindowManager();

    /** True once the window manager has taken the display. */
    bool isRunning() const noexcept { return running; }
    /** What openbox wrote (and, when it had to be started again, what the first start that ended wrote). */
    juce::String getLog() const;

private:
    juce::File logFile;
    juce::String firstEndedLog;
    int restarts = 0;
    std::unique_ptr<ChildUnderTest> manager;
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedWindowManager)
};
