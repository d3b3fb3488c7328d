/*
 * Compares the compressor's cost with peak detection, RMS detection and an external key, using one
 * routine that three thin wrappers call with different flags. The routine settles the bus layout
 * and parameters, prepares the processor, then times it on the same noise each pass. The layout
 * has to come first, because the buffers take their channel count from it.
 */
#include <benchmark/benchmark.h>

#include "DY1AudioProcessor.h"

#include <random>

// DY-1's processBlock on a 512-frame stereo block at 44.1 kHz: the block's
// processing time over its playing time
// (11.6 ms), given in per cent of one core as "realtime_percent".
namespace
{
    constexpr int blockSize = 512;
    constexpr double sampleRate = 44100.0;

    // Takes the value in the parameter's own range and converts it to the 0 to 1 scale that
    // setValueNotifyingHost expects. The id must be one the processor declares.
    void setValue (DY1AudioProcessor& processor, const char* parameterId, float value)
    {
        auto* parameter = processor.apvts.getParameter (parameterId);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void processBlock (benchmark::State& state, bool rms, bool externalKey)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        DY1AudioProcessor processor;
        if (externalKey)
        {
            auto layout = processor.getBusesLayout();
            // Input bus 1 is the key input. Made stereo beside a stereo main input, it raises the
            // total to 2 + 2 = 4 channels, all filled with noise below.
            layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
            processor.setBusesLayout (layout);
            setValue (processor, "extSc", 1.0f);
        }
        setValue (processor, "detector", rms ? 1.0f : 0.0f);
        setValue (processor, "autoRelease", 1.0f);
        processor.prepareToPlay (sampleRate, blockSize);

        // Noise at about -12 dBFS, so the compressor works all the time.
        juce::AudioBuffer<float> source (processor.getTotalNumInputChannels(), blockSize);
        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-0.25f, 0.25f);
        for (int channel = 0; channel < source.getNumChannels(); ++channel)
            for (int i = 0; i < blockSize; ++i)
                source.setSample (channel, i, noise (random));

        juce::AudioBuffer<float> buffer (source.getNumChannels(), blockSize);
        juce::MidiBuffer midi;
        for (auto _ : state)
        {
            state.PauseTiming();
            // processBlock overwrites its input, so the noise is restored each pass, outside the
            // timing; otherwise the compressor would work on its own output.
            buffer.makeCopyOf (source, true);
            state.ResumeTiming();

            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        const auto blockSeconds = blockSize / sampleRate;
        // The rate flag divides by the elapsed time and the invert flag turns the result over. For
        // 1000 blocks taking 0.058 s: 1000 * 0.0116 / 100 = 0.116, over 0.058 is 2, inverted 0.5
        // per cent.
        state.counters["realtime_percent"] = benchmark::Counter ((double) state.iterations() * blockSeconds / 100.0,
                                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

static void BM_DY1_ProcessBlock_Peak (benchmark::State& state) { processBlock (state, false, false); }
static void BM_DY1_ProcessBlock_Rms (benchmark::State& state) { processBlock (state, true, false); }
static void BM_DY1_ProcessBlock_ExternalKey (benchmark::State& state) { processBlock (state, false, true); }

BENCHMARK (BM_DY1_ProcessBlock_Peak)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_DY1_ProcessBlock_Rms)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_DY1_ProcessBlock_ExternalKey)->Unit (benchmark::kMicrosecond);
