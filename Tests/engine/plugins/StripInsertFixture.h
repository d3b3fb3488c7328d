#pragma once

#include "FixturePlugins.h"

#include "engine/AudioOut.h"
#include "engine/BusOut.h"
#include "engine/MasterChannelPanel.h"
#include "engine/MixerPanel.h"
#include "engine/PluginDescriptionFolder.h"
#include "engine/PluginManager.h"
#include "engine/PluginModule.h"
#include "graph/Connection.h"
#include "graph/ModuleUtils.h"
#include "graph/Pin.h"
#include "graph/PrefabFactory.h"
#include "project/AudioManager.h"
#include "project/Track.h"
#include "ui/patch/SynthEditor.h"

#include "Support/JackDeviceOpening.h"
#include "Support/JackServer.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

/** The harness of the insert-chain tests: a JACK dummy server, the gain
    fixture described in the plug-in folder and a patch editor with its mixer. */
namespace
{
    /** A module with two audio outputs, standing for what fed an output;
        numbered like any module of the patch so its cables survive a save. */
    struct StereoSource : public Module
    {
        StereoSource() : Module ("Source")
        {
            index = PrefabFactory::getInstance()->drawIndex();
            addPin (Terminal::OUT, new Pin (Terminal::AUDIO));
            addPin (Terminal::OUT, new Pin (Terminal::AUDIO));
        }
    };

    const juce::String gainName = "Wirebank Fixture Gain";
    constexpr int audioOutId = 66, busOutId = 114;

    /** A JACK dummy server with JUCE's JACK device open, the gain fixture
        described in the plug-in folder, and a patch editor with its mixer. */
    class StripInserts : public TemporaryHomeTest
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (server.isRunning()) << server.getLog();
            ASSERT_EQ (wirebank::test::openJackDevice (deviceManager, 0, 2), "JACK");
            AudioManager::getInstance()->setDeviceManager (&deviceManager);

            const auto vst3 = FixturePlugins::install (home(), { FixturePlugins::gain });
            juce::VST3PluginFormat vst3Format;
            juce::Array<juce::PluginDescription> descriptions { FixturePlugins::describe (vst3Format, vst3[0]) };
            ASSERT_TRUE (PluginDescriptionFolder::write (PluginDescriptionFolder::getFolder(), descriptions).wasOk());

            Mixer::deleteInstance();
            panel = std::make_shared<MixerPanel>();
            panel->editor = editor.get();
            editor->mixerPanel = panel;
            for (auto* strip : panel->getChannels())
                strip->editor = editor.get();
        }

        void TearDown() override
        {
            editor->clearPatch();
            editor->mixerPanel.reset();
            panel.reset();
            editor.reset();
            Mixer::deleteInstance();
            AudioManager::getInstance()->setDeviceManager (nullptr);
            deviceManager.closeAudioDevice();
            PluginManager::deleteInstance();
        }

        Module& root() { return *editor->root; }

        /** A source feeding an AudioOut that has its strip, as a loaded patch has. */
        MasterChannelPanel& outputStrip (StereoSource*& source, AudioOut*& output)
        {
            source = new StereoSource();
            source->setBounds (0, 100, 120, 140);
            root().modules->push_back (source);

            // From the catalogue, as the add-module menu and a loaded patch make it.
            output = dynamic_cast<AudioOut*> (PrefabFactory::getInstance()->getPrefab (audioOutId, 44100.0f, 512));
            output->setBounds (600, 200, 120, 140);
            root().modules->push_back (output);
            ModuleUtils::addConnection (source, source->pins[0], output, output->pins[0], root().connections);
            ModuleUtils::addConnection (source, source->pins[1], output, output->pins[1], root().connections);

            editor->configureAudioModule (output, editor.get());
            return *panel->strips.back();
        }

        static bool feeds (const Pin* input, const Pin* source)
        {
            return input->connections.size() == 1 && input->connections[0] == source;
        }

        /** Runs the strip's chain over a constant stereo block until the plug-ins' smoothing settles. */
        static float chainGain (MasterChannelPanel& strip)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            for (int block = 0; block < 8; ++block)
            {
                for (int channel = 0; channel < 2; ++channel)
                    juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.5f, 512);
                strip.processMasterFX (buffer, 0, false, false);
            }
            return buffer.getSample (0, 511) / 0.5f;
        }

        ScopedJackServer server { 44100, 512 };
        FixturePlugins::UseBuiltApplicationAsWorker useApplication;
        juce::AudioDeviceManager deviceManager;
        std::unique_ptr<SynthEditor> editor = std::make_unique<SynthEditor> (44100.0, 512);
        std::shared_ptr<MixerPanel> panel;
    };
}
