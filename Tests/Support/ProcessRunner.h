#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/types.h>

/** A child process started with an argument list (never through a shell),
    with its process id, so that a test can stop exactly what it started.
    The child is killed when the thread that started it ends, so a test
    process killed by its timeout leaves nothing running behind. */
class ChildUnderTest
{
public:
    /** Starts the program; stdout and stderr go to the given file when it is not empty. */
    ChildUnderTest (const juce::StringArray& arguments, const juce::File& outputFile = {});
    ~ChildUnderTest();

    bool isStarted() const noexcept { return pid > 0; }
    pid_t getPid() const noexcept { return pid; }
    bool isRunning();

    /** Waits for the exit; returns the exit status, or nothing on timeout or signal. */
    std::optional<int> waitForExit (int timeoutMs);

    /** SIGTERM, then SIGKILL after the grace period; always reaps the child. */
    void stop (int graceMs = 3000);

private:
    pid_t pid = -1;
    std::optional<int> exitStatus;
    bool reaped = false;

    JUCE_DECLARE_NON_COPYABLE (ChildUnderTest)
};

struct ProcessResult
{
    std::optional<int> exitCode;   ///< empty when the process timed out or died of a signal
    juce::String output;           ///< stdout and stderr
};

/** Runs a program to completion (killing it after the timeout). */
ProcessResult runProcess (const juce::StringArray& arguments, int timeoutMs);

/** Runs one test of this test executable in a child process, with the given
    variables added to its environment: for code that may end the process it
    runs in, or that sets limits on its own process. The child test reads the
    variables and skips itself when they are missing (a plain run). */
ProcessResult runTestInChild (const juce::String& testName, const juce::StringPairArray& environment, int timeoutMs);
