/*
 * Checks which output a new track gets when the device offers a single stereo pair. The fixture
 * lends its own device manager to the AudioManager singleton, opens a JACK device in SetUp and
 * hands the earlier manager back afterwards. The tests add tracks through the undo manager, then
 * follow the returned action to its output module, cables and mixer strip: the first track takes
 * an AudioOut, later ones an AuxOut.
 */
#include "TrackActionFixture.h"

#include "Support/JackDeviceOpening.h"
#include "Support/JackServer.h"

#include "engine/PluginModule.h"
#include "project/AudioManager.h"

namespace
{
/** The arrangement's patch on a real stereo device: a JACK server with two
    playback and two capture ports, which has room for one AudioOut. */
class AddTrackOnDevice : public TrackActionFixture
{
protected:
    AddTrackOnDevice() { audioManager->setDeviceManager (&deviceManager); }

    // The history goes first, while the editor and device still exist. The singleton outlives this
    // fixture, so it must drop deviceManager before that member is destroyed.
    ~AddTrackOnDevice() override
    {
        undoManager().clearUndoHistory();
        deviceManager.closeAudioDevice();
        audioManager->setDeviceManager (previous);
    }

    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs without a working
        // device.
        ASSERT_TRUE (server.isRunning()) << server.getLog();
        ASSERT_EQ (wirebank::test::openJackDevice (deviceManager, 2, 2), "JACK");
        ASSERT_TRUE (audioManager->setupChannels());
        ASSERT_EQ (audioManager->getActiveOutputChannelCount(), 2);
    }

    /** True when a cable runs from the module's pin to the output's pin. */
    bool cabled (Module* from, int fromPin, Module* to, int toPin) const
    {
        const auto& cables = *editor.root->connections;
        // Pins are compared by address, so the cable must join exactly these two pins and not
        // merely the two modules.
        return std::any_of (cables.begin(), cables.end(), [&] (Connection* c)
        {
            return c->sourceModule == from && c->sourcePin == from->pins[(size_t) fromPin]
                && c->targetModule == to && c->targetPin == to->pins[(size_t) toPin];
        });
    }

    // Declared before the device manager so that the server is destroyed after it.
    ScopedJackServer server;
    juce::AudioDeviceManager deviceManager;
    AudioManager* audioManager = AudioManager::getInstance();
    // Read during member initialisation, after audioManager and before the constructor body
    // installs deviceManager, so it holds the manager to restore.
    juce::AudioDeviceManager* previous = audioManager->getDeviceManager();
};

PluginModule* pluginOf (const AddTrackAction& action)
{
    for (auto* module : action.getCreatedModules())
        if (auto* plugin = dynamic_cast<PluginModule*> (module))
            return plugin;

    return nullptr;
}
} // namespace

TEST_F (AddTrackOnDevice, AnInstrumentTrackPlaysThroughAnAuxStripWhenTheOutputsAreTaken)
{
    // The first track takes the device's only output pair.
    auto* audio = addTrack (AddTrackAction::Audio);
    ASSERT_NE (audio, nullptr);
    ASSERT_NE (dynamic_cast<AudioOut*> (audio->getOutputModule()), nullptr);

    struct Case { const char* name; AddTrackAction::Type type; };

    // Both cases run in the same arrangement, so the output pair is still taken when the second
    // one starts.
    for (const auto& c : { Case { "plug-in", AddTrackAction::PluginInstrument }, Case { "audio", AddTrackAction::Audio } })
    {
        SCOPED_TRACE (c.name);
        auto* action = addTrack (c.type, "Keys");
        ASSERT_NE (action, nullptr);

        auto* output = action->getOutputModule();
        ASSERT_NE (dynamic_cast<AuxOut*> (output), nullptr);
        ASSERT_NE (stripOf (action->getTrack()), nullptr);
        // Still the first track's AudioOut alone: an aux output does not count as a device output.
        EXPECT_EQ (editor.mixerPanel->audioOutputs.size(), 1u);

        if (auto* plugin = pluginOf (*action); c.type == AddTrackAction::PluginInstrument)
        {
            ASSERT_NE (plugin, nullptr);
            EXPECT_TRUE (cabled (plugin, 2, output, 0));
            EXPECT_TRUE (cabled (plugin, 3, output, 1));
        }

        // Undone and redone, the same aux strip plays the track again.
        ASSERT_TRUE (undoManager().undo());
        // The undo manager keeps the undone action for redo, so action may still be read here.
        EXPECT_EQ (stripOf (action->getTrack()), nullptr);
        ASSERT_TRUE (undoManager().redo());
        EXPECT_NE (stripOf (action->getTrack()), nullptr);
    }
}

TEST_F (AddTrackOnDevice, TheFirstInstrumentTrackTakesTheFreeOutputPair)
{
    auto* action = addTrack (AddTrackAction::PluginInstrument, "Keys");
    ASSERT_NE (action, nullptr);
    EXPECT_NE (dynamic_cast<AudioOut*> (action->getOutputModule()), nullptr);
    EXPECT_NE (stripOf (action->getTrack()), nullptr);
}
