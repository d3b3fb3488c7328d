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

// Tests run side by side on one display: a test must meet its own
// application's window, not another's of the same title that is already up.
TEST_F (MainWindowUnderX, EachApplicationUnderTestFindsItsOwnWindow)
{
    ApplicationUnderX first;
    ASSERT_TRUE (first.waitForWindow ("Wirebank").isNotEmpty()) << first.getOutput();

    ApplicationUnderX second;
    const auto window = second.waitForWindow ("Wirebank");
    ASSERT_TRUE (window.isNotEmpty()) << second.getOutput();

    const auto owner = runProcess ({ "xprop", "-id", window, "_NET_WM_PID" }, 5000).output;
    EXPECT_EQ (owner.fromLastOccurrenceOf ("=", false, false).trim().getIntValue(), (int) second.getPid()) << owner;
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
