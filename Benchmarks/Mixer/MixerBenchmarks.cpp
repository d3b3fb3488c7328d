// The strip insert chains and the live MIDI router. 512-frame blocks at 44.1 kHz.
// Chains: the master and four buses with four gain-fixture inserts each, run
// through the strips; for comparison the same insert modules called directly,
// and the hosted plug-ins' own processBlock with nothing around them. Strips
// minus plug-ins is the chains' whole cost beyond the plug-ins (strip, chain
// and the insert module's hosting: its try-lock and play-head position);
// strips minus insert modules is the chain's loop alone. The "realtime"
// counter is each figure's own share of the 11.6 ms block, not the
// difference. Router: one 2 ms tick taking 64 messages into a patch of 500
// modules.
#include "FixtureGainInstance.h"
#include "RealTimeFraction.h"

#include "engine/MasterChannelPanel.h"
#include "engine/MidiProcessor.h"
#include "engine/Mixer.h"
#include "engine/PluginModule.h"
#include "modules/control/Knob.h"
#include "modules/control/MidiGate.h"
#include "modules/control/MidiNote.h"
#include "ui/patch/SynthEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
    constexpr int numStrips = 5;

    std::unique_ptr<juce::AudioPluginInstance> makeGain() { return makeFixtureGain (sampleRate, blockSize); }

    /** Master and four bus strips, four hosted gain inserts each (owned by the chains). */
    struct Chains
    {
        Chains()
        {
            for (int s = 0; s < numStrips; ++s)
            {
                auto strip = std::make_unique<MasterChannelPanel>();
                strip->channel = s == 0 ? &master : &buses[s - 1];
                strip->stopTimer();

                for (int k = 0; k < MasterChannelPanel::numInsertSlots; ++k)
                {
                    auto module = std::make_unique<PluginModule> (sampleRate, blockSize);
                    module->configurePins();
                    module->install (makeGain(), sampleRate, blockSize);
                    ok = ok && module->instance != nullptr;
                    auto& chain = strip->getInsertChain();
                    chain.slots[(size_t) k] = module.release();
                    chain.ownedSlots[(size_t) k] = true;
                }

                strips.push_back (std::move (strip));
            }
        }

        Mixer::Channel master { Mixer::Channel::master, -1 };
        Mixer::Channel buses[numStrips - 1] { { Mixer::Channel::bus, 1 }, { Mixer::Channel::bus, 2 },
                                              { Mixer::Channel::bus, 3 }, { Mixer::Channel::bus, 4 } };
        std::vector<std::unique_ptr<MasterChannelPanel>> strips;
        bool ok = true;
    };

    void ChainsThroughStrips (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        Chains chains;
        if (! chains.ok)
            return state.SkipWithError ("the gain fixture did not load");

        juce::AudioBuffer<float> buffer (2, blockSize);
        for (auto _ : state)
        {
            for (auto& strip : chains.strips)
            {
                buffer.clear();
                strip->processMasterFX (buffer, 0, true, false);
            }
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        reportRealTimeFraction (state, blockSize / sampleRate);
    }

    void SameInsertsCalledDirectly (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        Chains chains;
        if (! chains.ok)
            return state.SkipWithError ("the gain fixture did not load");

        std::vector<PluginModule*> inserts;
        for (auto& strip : chains.strips)
            for (int k = 0; k < MasterChannelPanel::numInsertSlots; ++k)
                inserts.push_back (strip->getInsert (k));

        juce::AudioBuffer<float> buffer (2, blockSize);
        for (auto _ : state)
        {
            for (size_t i = 0; i < inserts.size(); ++i)
            {
                if (i % MasterChannelPanel::numInsertSlots == 0)
                    buffer.clear();
                inserts[i]->processBuffer (buffer, 0, true, false);
            }
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        reportRealTimeFraction (state, blockSize / sampleRate);
    }

    void SamePluginsCalledDirectly (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        Chains chains;
        if (! chains.ok)
            return state.SkipWithError ("the gain fixture did not load");

        std::vector<juce::AudioPluginInstance*> plugins;
        for (auto& strip : chains.strips)
            for (int k = 0; k < MasterChannelPanel::numInsertSlots; ++k)
                plugins.push_back (strip->getInsert (k)->instance.get());

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer noMidi;
        for (auto _ : state)
        {
            for (size_t i = 0; i < plugins.size(); ++i)
            {
                if (i % MasterChannelPanel::numInsertSlots == 0)
                    buffer.clear();
                plugins[i]->processBlock (buffer, noMidi);
            }
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        reportRealTimeFraction (state, blockSize / sampleRate);
    }

    void RouterTickOf64MessagesInto500Modules (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        SynthEditor editor (sampleRate, blockSize);

        for (int k = 0; k < 500; ++k)
        {
            Module* module = nullptr;
            switch (k % 4)
            {
                case 0:  module = new MidiGate(); break;
                case 1:  module = new MidiNote(); break;
                case 2:  module = new Knob(); break;
                default: module = new Module ("Plain"); break;
            }
            module->configurePins();
            editor.root->modules->push_back (module);
        }

        MidiProcessor processor (&editor, std::unique_ptr<MidiInputDevices>());
        processor.selectedChannel = 1;
        processor.clockEnabled = false;

        for (auto _ : state)
        {
            for (int m = 0; m < 64; ++m)
            {
                const int note = 36 + m % 48;
                processor.handleIncomingMidiMessage (nullptr, m % 3 == 2 ? juce::MidiMessage::controllerEvent (1, 1, m)
                                                     : m % 3 == 1 ? juce::MidiMessage::noteOff (1, note)
                                                                  : juce::MidiMessage::noteOn (1, note, (juce::uint8) 100));
            }
            processor.drain();

            // The knobs post their dial updates; delivered outside the timing.
            state.PauseTiming();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            state.ResumeTiming();
        }

        // As a fraction of the 2 ms timer period.
        reportRealTimeFraction (state, MidiProcessor::timerIntervalMs / 1000.0);
        editor.clearPatch();
    }
}

BENCHMARK (ChainsThroughStrips)->Unit (benchmark::kMicrosecond);
BENCHMARK (SameInsertsCalledDirectly)->Unit (benchmark::kMicrosecond);
BENCHMARK (SamePluginsCalledDirectly)->Unit (benchmark::kMicrosecond);
BENCHMARK (RouterTickOf64MessagesInto500Modules)->Unit (benchmark::kMicrosecond);
