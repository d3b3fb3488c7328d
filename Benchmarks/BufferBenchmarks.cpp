#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

// The cost of the vector primitives the engine mixes with, per 512-frame
// stereo block; a baseline for the engine's own benchmarks.
static void BM_StereoBlockMixWithGain (benchmark::State& state)
{
    juce::AudioBuffer<float> source (2, 512), destination (2, 512);
    source.clear();
    destination.clear();

    for (auto _ : state)
    {
        for (int channel = 0; channel < 2; ++channel)
            destination.addFrom (channel, 0, source, channel, 0, 512, 0.7f);
        benchmark::DoNotOptimize (destination.getReadPointer (0));
    }
}
BENCHMARK (BM_StereoBlockMixWithGain);
