/*
 * Checks that script calls convert between seconds and samples at the open audio device's rate.
 * The fixture starts a JACK server and lends its own device manager to the project; the test reads
 * a region with no device open, calls open(), then reads, adds and moves at the new rate. The
 * server must run before open(), which returns false unless it gets a JACK device at 48000 Hz.
 */
#include "../ScriptObjectFixture.h"

#include "Support/JackDeviceOpening.h"
#include "Support/JackServer.h"

namespace
{
    /** The scripting fixture with the project's device manager on a JACK
        server running at 48 kHz. */
    class ScriptOnDevice : public ScriptObjectFixture
    {
    protected:
        ~ScriptOnDevice() override
        {
            // The project must not keep a pointer to a manager that is about to be destroyed.
            Project::getInstance()->deviceManager = previous;
            deviceManager.closeAudioDevice();
        }

        bool open()
        {
            if (wirebank::test::openJackDevice (deviceManager, 0, 2) != "JACK")
                return false;

            Project::getInstance()->deviceManager = &deviceManager;
            auto* device = deviceManager.getCurrentAudioDevice();
            return device != nullptr && device->getCurrentSampleRate() == 48000.0;
        }

        ScopedJackServer server { 48000, 512 };
        juce::AudioDeviceManager deviceManager;
        juce::AudioDeviceManager* previous = Project::getInstance()->deviceManager;
    };
}

TEST_F (ScriptOnDevice, SecondsFollowTheOpenDevicesRate)
{
    ASSERT_TRUE (server.isRunning()) << server.getLog();
    auto* region = addMidiTrackWithRegion (48000, 96000);

    // Without a device the rate is 44100, whatever the project says.
    EXPECT_EQ (run ("Math.round(wirebank.regions.getLength(0, 0) * 44100)"), "96000");

    ASSERT_TRUE (open());
    EXPECT_EQ (run ("wirebank.regions.getStart(0, 0) + ',' + wirebank.regions.getLength(0, 0)"), "1,2");

    // Time stamps count from the region's start: 0.5 s is sample 24000, and 0.25 s adds 12000 for
    // the end at 36000.
    EXPECT_EQ (run ("wirebank.actions.addNote(0, 0, 60, 100, 0.5, 0.25)"), "true");
    const auto& list = region->getMessageList();
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0].getTimeStamp(), 24000.0);
    EXPECT_EQ (list[1].getTimeStamp(), 36000.0);
    EXPECT_EQ (run ("var n = wirebank.regions.getNote(0, 0, 0); n.startSec + ',' + n.lengthSec"), "0.5,0.25");

    EXPECT_EQ (run ("wirebank.actions.addMidiClip(0, 3, 1)"), "1");
    EXPECT_EQ (run ("wirebank.regions.getStart(0, 1) + ',' + wirebank.regions.getLength(0, 1)"), "3,1");

    EXPECT_EQ (run ("wirebank.actions.moveRegion(0, 0, 1) + ',' + wirebank.regions.getStart(0, 0)"), "true,2");
}
