/*
 * Builds a new processor for each run, sets nine parameters when the heavy flag is given, prepares
 * it and then feeds it one stored noise block again and again. The two registered cases share this
 * path and differ only in that flag.
 */
#include "EK1AudioProcessor.h"
#include "RealTimeFraction.h"

#include <random>

// EK-1's processBlock on 512-frame stereo blocks of noise at 44.1 kHz, as a
// fraction of the block's real time on one core.
namespace
{
    constexpr int blockSize = 512;
    constexpr double sampleRate = 44100.0;

    // Takes the value in the parameter's own units, such as 3000 for highCut, and maps it to the 0
    // to 1 range that setValueNotifyingHost expects. The id must exist, because the lookup result
    // is used directly.
    void setValue (EK1AudioProcessor& processor, const char* parameterId, float value)
    {
        auto* parameter = processor.apvts.getParameter (parameterId);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void processBlock (benchmark::State& state, bool heavy)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        EK1AudioProcessor processor;
        if (heavy)
        {
            // Everything on: sync, ping-pong, full modulation, drive, ducking, narrowing filters.
            setValue (processor, "sync", 1.0f);
            setValue (processor, "crossfeed", 0.7f);
            setValue (processor, "feedback", 0.9f);
            setValue (processor, "modDepth", 1.0f);
            setValue (processor, "modRate", 6.0f);
            setValue (processor, "drive", 0.8f);
            setValue (processor, "ducking", 0.6f);
            setValue (processor, "highCut", 3000.0f);
            setValue (processor, "lowCut", 400.0f);
        }
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> source (2, blockSize), buffer (2, blockSize);
        // The fixed seed gives both cases the same noise.
        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-0.25f, 0.25f);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                source.setSample (channel, i, noise (random));

        juce::MidiBuffer midi;
        for (auto _ : state)
        {
            // The block is processed in place, so without this copy each pass would take the
            // previous output as its input. The copy is part of the measured time.
            buffer.makeCopyOf (source, true);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        reportRealTimeFraction (state, blockSize / sampleRate);
    }
}

static void BM_EK1_ProcessBlock_Defaults (benchmark::State& state) { processBlock (state, false); }
static void BM_EK1_ProcessBlock_Heavy (benchmark::State& state) { processBlock (state, true); }

BENCHMARK (BM_EK1_ProcessBlock_Defaults)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EK1_ProcessBlock_Heavy)->Unit (benchmark::kMicrosecond);
