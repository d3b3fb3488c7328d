/*
 * Checks that changes made through the controls of the general settings panel reach the settings
 * file, and that the audio settings dialog comes up with fixed bounds and tab names. The fixture
 * puts the shared Settings instance back to its defaults around each test and starts with no file,
 * so a file found later was written during the test. The write test drives one panel through two
 * tables in order, and the second table depends on values the first one left.
 */
#include "app/AudioSettingsDialog.h"
#include "project/Settings.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
    class SettingsDialog : public TemporaryHomeTest
    {
    protected:
        SettingsDialog()
        {
            resetSettings();
            file().deleteFile();
        }

        ~SettingsDialog() override { resetSettings(); }

        // The Settings instance outlives a test, so it is overwritten with the XML of a freshly
        // constructed Settings; otherwise a value changed here would carry over into the next test
        // of the same process.
        static void resetSettings()
        {
            const Settings defaults;
            auto& settings = Settings::getInstance();
            settings.readFrom (*defaults.createXml());
        }

        static juce::File file() { return Settings::getSettingsFile(); }

        static juce::String stored (const char* attribute)
        {
            const auto xml = juce::parseXML (file());
            return xml != nullptr ? xml->getStringAttribute (attribute, "(missing)") : "(no file)";
        }
    };
}

TEST_F (SettingsDialog, GeneralSettingsAreWrittenAtOnceButOnlyWhenTheyChange)
{
    GeneralSettingsPanel panel;

    struct Case { const char* description; std::function<void()> act; const char* attribute; const char* expected; };
    const Case cases[] = {
        { "splash off", [&] { panel.showSplashToggle.setToggleState (false, juce::sendNotificationSync); }, "showSplashOnStartup", "0" },
        { "aux output", [&] { panel.outputTypeBox.setSelectedId (2, juce::sendNotificationSync); }, "newTrackOutputType", "AuxOut" },
        { "block size", [&] { panel.blockSizeSlider.setValue (0.25, juce::sendNotificationSync); }, "stretchBlockPercent", "0.25" },
        { "interval clamped to its range", [&] { panel.intervalSlider.setValue (0.5, juce::sendNotificationSync); }, "stretchIntervalPercent", "0.08" },
        { "arming on", [&] { panel.autoArmToggle.setToggleState (true, juce::sendNotificationSync); }, "autoTrackArming", "1" },
    };

    for (const auto& c : cases)
    {
        // With the file gone, the value read back can only come from this action, not from an
        // earlier case.
        file().deleteFile();
        c.act();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        EXPECT_EQ (stored (c.attribute), c.expected) << c.description;
    }

    struct Unchanged { const char* description; std::function<void()> act; };
    // These repeat what the cases above left set: combo id 2 and a block size of 0.25. The second
    // differs from that by 1e-9, a thousandth of the 1e-6 limit, so neither may bring the deleted
    // file back.
    const Unchanged unchanged[] = {
        { "the same combo item", [&] { panel.outputTypeBox.setSelectedId (2, juce::sendNotificationSync); } },
        { "a block change below 1e-6", [&] { panel.blockSizeSlider.setValue (0.25 + 1.0e-9, juce::sendNotificationSync); } },
    };

    for (const auto& c : unchanged)
    {
        file().deleteFile();
        c.act();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        EXPECT_FALSE (file().exists()) << c.description;
    }
}

TEST_F (SettingsDialog, ShowsItsTabsHeaderAndDoneWhereTheLayoutPutsThem)
{
    juce::AudioDeviceManager deviceManager;
    AudioSettingsDialog dialog (deviceManager);

    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (0, 0, 720, 620));
    EXPECT_EQ (dialog.getTabs().getTabNames(), juce::StringArray ({ "Audio Device", "General" }));
    EXPECT_EQ (dialog.getTabs().getBounds(), juce::Rectangle<int> (26, 112, 668, 432));
    EXPECT_EQ (dialog.getDoneButton().getPosition(), juce::Point<int> (562, 563));
    EXPECT_EQ (AudioSettingsDialog::statusText (deviceManager), "No device");
}
