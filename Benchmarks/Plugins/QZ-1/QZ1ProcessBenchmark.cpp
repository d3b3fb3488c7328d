#include "QZ1AudioProcessor.h"

#include "../Effects/EffectProcessBenchmark.h"

// QZ-1's processBlock with its defaults and with everything working (dither, low rate, tilt, partial mix).
static void BM_QZ1_Defaults (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    QZ1AudioProcessor processor;
    benchmarkProcessBlock (state, processor);
}

static void BM_QZ1_Heavy (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    QZ1AudioProcessor processor;
    processor.presetManager.loadPreset ("Lo-Fi Tape");
    setPlainValue (processor.apvts, "mix", 0.6f);
    benchmarkProcessBlock (state, processor);
}

BENCHMARK (BM_QZ1_Defaults)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_QZ1_Heavy)->Unit (benchmark::kMicrosecond);
