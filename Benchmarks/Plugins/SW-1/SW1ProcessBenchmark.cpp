/*
 * Each run builds a fresh processor and passes it to the shared benchmarkProcessBlock; the heavy
 * run sets four parameters first, so the two results can be compared.
 */
#include "SW1AudioProcessor.h"

#include "../Effects/EffectProcessBenchmark.h"

// SW-1's processBlock with its defaults and with LFO and envelope both sweeping.
static void BM_SW1_Defaults (benchmark::State& state)
{
    // Declared first so that it is destroyed last, after the processor that depends on JUCE.
    juce::ScopedJuceInitialiser_GUI juce;
    SW1AudioProcessor processor;
    benchmarkProcessBlock (state, processor);
}

static void BM_SW1_Heavy (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    SW1AudioProcessor processor;
    setPlainValue (processor.apvts, "lfoDepth", 0.8f);
    setPlainValue (processor.apvts, "envAmount", 0.7f);
    setPlainValue (processor.apvts, "drive", 12.0f);
    setPlainValue (processor.apvts, "mix", 0.7f);
    benchmarkProcessBlock (state, processor);
}

BENCHMARK (BM_SW1_Defaults)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SW1_Heavy)->Unit (benchmark::kMicrosecond);
