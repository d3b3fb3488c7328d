#include "Support/ApplicationUnderX.h"
#include "Support/TemporaryHome.h"
#include "engine/AudioDeviceOpener.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

using MainWindowUnderX = TemporaryHomeTest;

TEST_F (MainWindowUnderX, OpensAWindowTitledWirebank)
{
    ApplicationUnderX app;
    const auto windowId = app.waitForWindow ("Wirebank");
    ASSERT_TRUE (windowId.isNotEmpty()) << "no window appeared; output:\n" << app.getOutput();

    const auto screenshot = app.takeScreenshot ("Wirebank", "main-window.png");
    ASSERT_TRUE (screenshot.existsAsFile()) << app.getLastScreenshotError();

    const auto image = juce::ImageFileFormat::loadFrom (screenshot);
    ASSERT_TRUE (image.isValid());
    EXPECT_GE (image.getWidth(), 640);
    EXPECT_GE (image.getHeight(), 400);
}

// A start where no audio device can be opened (here: no JACK server of the
// name the application asks for, and no sound card) tries again a few times
// before it gives up and says so; the window comes up all the same.
TEST_F (MainWindowUnderX, TriesTheAudioDeviceAgainBeforeItRunsWithoutSound)
{
    const auto* serverBefore = std::getenv ("JACK_DEFAULT_SERVER");
    const juce::String savedServer (serverBefore != nullptr ? serverBefore : "");
    ::setenv ("JACK_DEFAULT_SERVER", "wirebank-no-such-server", 1);

    const auto restoreServer = [&savedServer]
    {
        if (savedServer.isNotEmpty())
            ::setenv ("JACK_DEFAULT_SERVER", savedServer.toRawUTF8(), 1);
        else
            ::unsetenv ("JACK_DEFAULT_SERVER");
    };

    {
        juce::AudioDeviceManager probe;
        if (AudioDeviceOpener::chooseDeviceType (probe).isNotEmpty())
        {
            restoreServer();
            GTEST_SKIP() << "this machine has an audio device the application would open";
        }
    }

    ApplicationUnderX app;
    restoreServer();
    ASSERT_TRUE (app.waitForWindow ("Wirebank").isNotEmpty()) << "no window appeared; output:\n" << app.getOutput();
    app.takeScreenshot ("Wirebank", "main-window-without-sound.png");

    const auto log = home().getChildFile (".config/Wirebank/Logs/wirebank.log").loadFileAsString();
    for (int attempt = 1; attempt < AudioDeviceOpener::defaultTries; ++attempt)
        EXPECT_TRUE (log.contains ("No audio device opened (try " + juce::String (attempt) + " of "
                                   + juce::String (AudioDeviceOpener::defaultTries) + "); trying again."))
            << attempt << "\n" << log;
    EXPECT_TRUE (log.contains ("No audio device could be opened: Wirebank runs without sound.")) << log;
}
