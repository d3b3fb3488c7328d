#include <benchmark/benchmark.h>

#include "RIF1AudioProcessor.h"
#include "RealTimeFraction.h"

#include <cstdlib>

// RIF-1's processBlock on 512-frame blocks at 44.1 kHz with 32 held notes
// over four octaves (the full 128-entry play order) and four ratchets on
// every step: the heaviest load its lists allow. "realtime" is the block's
// processing time over its playing time (11.6 ms) on one core.
namespace
{
    constexpr int blockSize = 512;
    constexpr double sampleRate = 44100.0;

    /** The plug-in creates its pattern library on first use; keep it out of the real home. */
    class TemporaryHome
    {
    public:
        TemporaryHome()
        {
            if (const auto* home = std::getenv ("HOME"))
                previous = home;
            ::setenv ("HOME", folder.getFile().getFullPathName().toRawUTF8(), 1);
            folder.getFile().createDirectory();
        }

        ~TemporaryHome()
        {
            ::setenv ("HOME", previous.toRawUTF8(), 1);
            folder.getFile().deleteRecursively();
        }

    private:
        juce::TemporaryFile folder;
        juce::String previous;
    };

    void processBlock (benchmark::State& state, int direction, int rate)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        TemporaryHome home;
        RIF1AudioProcessor processor;
        processor.engine.direction = direction;
        processor.engine.octaves = 4;
        processor.engine.rate = rate;
        for (auto& step : processor.engine.steps)
            step.set (true, 0.9f, 4);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        for (int note = 0; note < 32; ++note)
            midi.addEvent (juce::MidiMessage::noteOn (1, 30 + note, (juce::uint8) 100), note);
        processor.processBlock (buffer, midi);

        int64_t events = 0;
        for (auto _ : state)
        {
            midi.clear();
            processor.processBlock (buffer, midi);
            events += midi.getNumEvents();
            benchmark::DoNotOptimize (midi.data.begin());
        }

        reportRealTimeFraction (state, blockSize / sampleRate);
        state.counters["events_per_block"] = benchmark::Counter ((double) events / (double) std::max<int64_t> (1, state.iterations()));
    }
}

BENCHMARK_CAPTURE (processBlock, Chord_1_16, 8, 6);
BENCHMARK_CAPTURE (processBlock, Random_1_16, 7, 6);
BENCHMARK_CAPTURE (processBlock, Chord_1_32, 8, 8);
BENCHMARK_CAPTURE (processBlock, Random_1_32, 7, 8);
