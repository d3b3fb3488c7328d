/*
 * Checks how adding audio inputs and outputs behaves when a real device limits the channels. The
 * fixture starts a JACK server, opens a device on it and lends its own device manager to the
 * shared AudioManager for the length of a test. A test must call open() before it adds modules,
 * since the channels are set up there.
 */
#include "ActionTestSupport.h"

#include "Support/JackDeviceOpening.h"
#include "Support/JackServer.h"

#include "engine/AudioIn.h"
#include "engine/AudioOut.h"
#include "graph/AddModuleAction.h"
#include "graph/PrefabFactory.h"
#include "project/AudioManager.h"

namespace
{
    constexpr int audioOutId = 66;
    constexpr int audioInId = 76;

    /** The patch editor on a real device: a JACK server with two playback
        and two capture ports. */
    class AddModuleOnDevice : public ActionTest
    {
    protected:
        AddModuleOnDevice()
        {
            PrefabFactory::getInstance()->reset();
            audioManager->setDeviceManager (&deviceManager);
        }

        ~AddModuleOnDevice() override
        {
            // The shared AudioManager outlives the test, so it must not keep pointing at this
            // deviceManager; the earlier one is put back before the members are destroyed.
            deviceManager.closeAudioDevice();
            audioManager->setDeviceManager (previous);
        }

        bool open (int inputs, int outputs)
        {
            if (wirebank::test::openJackDevice (deviceManager, inputs, outputs) != "JACK")
                return false;

            return audioManager->setupChannels();
        }

        Module* add (int prefabId)
        {
            auto* action = new AddModuleAction (&editor, { 40, 40 }, prefabId);
            return perform (action) ? action->getModule() : nullptr;
        }

        // Declared before the device manager: members are destroyed in reverse order, so the
        // server is still there while the device manager goes away.
        ScopedJackServer server;
        juce::AudioDeviceManager deviceManager;
        AudioManager* audioManager = AudioManager::getInstance();
        // Member initialisers run before the constructor body, so this reads the manager that was
        // set before the test installs its own. It needs audioManager declared above it.
        juce::AudioDeviceManager* previous = audioManager->getDeviceManager();
    };
}

TEST_F (AddModuleOnDevice, SecondStereoOutputIsRefusedAndNamesFollowTheDevice)
{
    ASSERT_TRUE (server.isRunning()) << server.getLog();
    ASSERT_TRUE (open (2, 2));
    const auto outputNames = SynthEditor::getDeviceChannelNames (true);
    const auto inputNames = SynthEditor::getDeviceChannelNames (false);
    ASSERT_EQ (outputNames.size(), 2);
    ASSERT_EQ (audioManager->getActiveOutputChannelCount(), 2);

    auto* out = add (audioOutId);
    ASSERT_NE (out, nullptr);
    EXPECT_EQ (out->getName(), outputNames[0]);

    // Both outputs are taken: the second is refused and nothing is left of it.
    const auto childrenBefore = editor.getNumChildComponents();
    EXPECT_EQ (add (audioOutId), nullptr);
    EXPECT_EQ (root.modules->size(), 1u);
    EXPECT_EQ (editor.mixerPanel->audioOutputs.size(), 1u);
    EXPECT_EQ (numStrips(), 1u);
    EXPECT_EQ (editor.getNumChildComponents(), childrenBefore);
    // perform() had begun a new transaction before the action was refused, and that transaction
    // stayed empty.
    EXPECT_EQ (undoManager.getNumActionsInCurrentTransaction(), 0);

    auto* in = add (audioInId);
    ASSERT_NE (in, nullptr);
    EXPECT_EQ (in->getName(), inputNames[0]);
    EXPECT_EQ (add (audioInId), nullptr);

    // Undoing the output frees its room: a redo takes it again.
    ASSERT_TRUE (undoManager.undo());
    // The refused adds left no steps behind, so the first undo takes out the input and this one
    // the output. The single redo below then brings back the output, which was added first.
    ASSERT_TRUE (undoManager.undo());
    EXPECT_TRUE (editor.mixerPanel->audioOutputs.empty());
    ASSERT_TRUE (undoManager.redo());
    EXPECT_EQ (editor.mixerPanel->audioOutputs, (std::vector<AudioOut*> { dynamic_cast<AudioOut*> (out) }));
}
