#pragma once

#include "Support/JackClientOpeningLock.h"
#include "Support/ProcessRunner.h"
#include "Support/TestArtifacts.h"

#include <memory>

/** Starts the built Wirebank application on the current X display (the test
    command runs the tests inside xvfb-run), waits for its top-level window and
    takes screenshots of it. The application is stopped by its process id. */
class ApplicationUnderX
{
public:
    /** Whether the application meets the plug-in descriptions of an earlier
        start. Without them a start scans the standard plug-in folders, the
        machine's own among them (hundreds of LV2 plug-ins here): so unless a
        test asks for a first start, an empty description folder is made,
        as a first start that found nothing leaves it. */
    enum class Start { afterAnEarlierOne, first };

    explicit ApplicationUnderX (juce::StringArray extraArguments = {}, Start start = Start::afterAnEarlierOne);
    ~ApplicationUnderX();

    /** Waits until a window of this application (or of a process it
        started) with this exact title is mapped; returns its X id. */
    juce::String waitForWindow (const juce::String& title, int timeoutMs = 30000);

    /** Captures the window with this title as a PNG file in the test-artifacts
        folder; returns the file, or none on failure (see getLastScreenshotError). */
    juce::File takeScreenshot (const juce::String& title, const juce::String& fileName);

    /** Why the last screenshot failed, for the test's failure message. */
    const juce::String& getLastScreenshotError() const noexcept { return lastScreenshotError; }

    bool isRunning() { return app != nullptr && app->isRunning(); }
    pid_t getPid() const noexcept { return app != nullptr ? app->getPid() : -1; }
    juce::String getOutput() const { return outputFile.loadFileAsString(); }

private:
    juce::String findWindow (const juce::String& title, int timeoutMs);

    juce::File outputFile;
    // Held from the start until the first wait for a window ends: the
    // application opens its JACK clients before it shows its window.
    std::unique_ptr<JackClientOpeningLock> jackClientOpening;
    std::unique_ptr<ChildUnderTest> app;
    juce::String lastScreenshotError;

    JUCE_DECLARE_NON_COPYABLE (ApplicationUnderX)
};
