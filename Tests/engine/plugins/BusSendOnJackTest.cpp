#include "StripInsertFixture.h"
#include "../endtoend/JackRig.h"

#include "engine/AudioEngine.h"
#include "engine/TrackIn.h"
#include "ui/arrangement/TrackNavigator.h"

#include "Support/MessageLoop.h"

#include <cmath>

namespace
{
    /** The insert harness with the engine playing on the JACK device, an
        arrangement whose audio track plays a sine through a TrackIn into an
        output, and a recorder of the test's own on the device's outputs. */
    class BusSendOnJack : public StripInserts
    {
    protected:
        void SetUp() override
        {
            StripInserts::SetUp();
            if (HasFatalFailure())
                return;

            track = navigator.addTrack (Track::AUDIO, serverRate);
            sine.setSize (1, 8 * serverRate);
            for (int i = 0; i < sine.getNumSamples(); ++i)
                sine.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / serverRate));
            track->addRegion (&sine, serverRate, 0, sine.getNumSamples());

            auto* bridge = new TrackIn (0, &navigator, serverRate, 512);
            bridge->configurePins();
            root().modules->push_back (bridge);
            bridge->bindTrack (track);

            output = new AudioOut();
            output->configurePins();
            root().modules->push_back (output);
            ModuleUtils::addConnection (bridge, bridge->pins[2], output, output->pins[0], root().connections);
            ModuleUtils::addConnection (bridge, bridge->pins[3], output, output->pins[1], root().connections);
            editor->configureAudioModule (output, editor.get());
            outputStrip = panel->strips.back();
            outputStrip->setTrack (track);

            bus = dynamic_cast<BusOut*> (PrefabFactory::getInstance()->getPrefab (busOutId, (float) serverRate, 512));
            ASSERT_NE (bus, nullptr);
            root().modules->push_back (bus);
            editor->configureAudioModule (bus, editor.get());
            busStrip = panel->strips.back();
            ASSERT_EQ (busStrip->getModule(), bus);

            // Made after the harness renewed the Mixer: the engine keeps the one it finds.
            engine = std::make_unique<AudioEngine>();
            engine->patchEditor = editor.get();
            engine->mixerPanel = panel;
            engine->arrangement = &navigator;
            engine->engineRunning = true;
            player.setSource (engine.get());
            deviceManager.addAudioCallback (&player);

            recorder = std::make_unique<JackRecorder> (server.getServerName());
            ASSERT_TRUE (recorder->isOpen());
            ASSERT_TRUE (recorder->connectFrom ("Wirebank"));

            // The strips' faders settle on the message thread; then the test owns the channels.
            wirebank::test::runMessageLoopFor (200);
            busStrip->channel->volume = 1.0;
            outputStrip->channel->mute = true;   // only the bus is heard: a send taps before the fader
            navigator.setPlaying (true);
        }

        void TearDown() override
        {
            navigator.setPlaying (false);
            recorder.reset();
            deviceManager.removeAudioCallback (&player);
            player.setSource (nullptr);
            navigator.clearTracks();
            StripInserts::TearDown();
        }

        /** Peaks of both channels once a change has reached the device. */
        std::pair<float, float> peaksAfterChange()
        {
            wirebank::test::runMessageLoopFor (150);
            const auto [left, right] = recorder->recordStereo (300);
            EXPECT_GT (left.size(), (size_t) serverRate / 20) << "the device kept running";
            if (peakOf (left) > 0.01f)
            {
                EXPECT_NEAR (frequencyOf (left), 440.0, 1.0);
            }
            return { peakOf (left), peakOf (right) };
        }

        void setBusInsert (int program)
        {
            juce::ValueTree chain ("MasterFXChain");
            if (program >= 0)
                chain.appendChild (juce::ValueTree ("Slot", { { "index", 0 }, { "plugin", gainName }, { "program", program } }), nullptr);
            busStrip->applyFXChainState (chain);
        }

        TrackNavigator navigator;
        Track* track = nullptr;
        juce::AudioBuffer<float> sine;
        AudioOut* output = nullptr;
        BusOut* bus = nullptr;
        MasterChannelPanel* outputStrip = nullptr;
        MasterChannelPanel* busStrip = nullptr;
        std::unique_ptr<AudioEngine> engine;
        juce::AudioSourcePlayer player;
        std::unique_ptr<JackRecorder> recorder;
    };
}

TEST_F (BusSendOnJack, ATracksSendPlaysThroughTheBusInsertOntoTheDevice)
{
    // Without a send the muted output leaves the device silent.
    EXPECT_EQ (peaksAfterChange().first, 0.0f);

    ASSERT_TRUE (track->addSend (bus->index, 1.0f));

    // 0.5 through the bridge's centred pan, the send, the insert, the centred bus and master.
    const auto centre = Mixer::getPanGains (0.0).left;
    const float reaching = 0.5f * 0.70710678f * centre * centre;

    struct Case { const char* setting; int program; float send; float insertGain; };
    const Case cases[] {
        { "unity insert, full send", 0, 1.0f, 1.0f },
        { "halving insert", 1, 1.0f, 0.5f },
        { "halving insert, half send", 1, 0.5f, 0.5f },
        { "muting insert", 2, 0.5f, 0.0f },
        { "insert taken out", -1, 0.5f, 1.0f },
    };

    for (const auto& c : cases)
    {
        setBusInsert (c.program);
        track->setSendAmount (0, c.send);
        ASSERT_EQ (busStrip->getInsert (0) != nullptr, c.program >= 0) << c.setting;

        if (c.insertGain == 0.0f)
        {
            wirebank::test::runMessageLoopFor (150);
            EXPECT_LT (peakOf (recorder->record (300)), 0.001f) << c.setting;
            continue;
        }

        const auto [left, right] = peaksAfterChange();
        EXPECT_NEAR (left, reaching * c.send * c.insertGain, 0.01f) << c.setting;
        EXPECT_NEAR (right, reaching * c.send * c.insertGain, 0.01f) << c.setting;
    }
}
