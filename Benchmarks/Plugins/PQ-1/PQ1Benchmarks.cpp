#include "PQ1AudioProcessor.h"
#include "PQ1BenchmarkKit.h"
#include "RealTimeFraction.h"

// PQ-1's processBlock in process: 16 stereo samples on the 16 pads, every
// pad hit twice per 512-frame block at 44.1 kHz, so all 32 voices sound (and
// voice 0 is stolen over and over); "realtime" is the fraction of one core.
static void PQ1AllVoicesBusy (benchmark::State& state)
{
    constexpr int blockSize = 512;
    constexpr double sampleRate = 44100.0;

    juce::ScopedJuceInitialiser_GUI juce;
    PQ1BenchmarkKit kit;
    PQ1AudioProcessor processor;
    processor.setStateInformation (kit.state.getData(), (int) kit.state.getSize());
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    const auto hits = PQ1BenchmarkKit::allPadsTwice (blockSize);
    double voiceSum = 0.0;
    for (auto _ : state)
    {
        auto midi = hits;
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));

        int active = 0;
        for (const auto& voice : processor.engine.voices)
            active += voice.active ? 1 : 0;
        voiceSum += active;
    }
    reportRealTimeFraction (state, blockSize / sampleRate);
    state.counters["voices"] = benchmark::Counter (voiceSum, benchmark::Counter::kAvgIterations);
}

BENCHMARK (PQ1AllVoicesBusy)->Unit (benchmark::kMicrosecond);
