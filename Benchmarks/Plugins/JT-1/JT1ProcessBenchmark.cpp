#include "JT1AudioProcessor.h"

#include "../Effects/EffectProcessBenchmark.h"

// JT-1's processBlock as flanger (its defaults), as phaser and as twelve-stage hybrid.
static void runMode (benchmark::State& state, float mode, float stagesIndex)
{
    juce::ScopedJuceInitialiser_GUI juce;
    JT1AudioProcessor processor;
    setPlainValue (processor.apvts, "mode", mode);
    setPlainValue (processor.apvts, "stages", stagesIndex);
    benchmarkProcessBlock (state, processor);
}

static void BM_JT1_Flanger (benchmark::State& state) { runMode (state, 0.0f, 1.0f); }
static void BM_JT1_Phaser (benchmark::State& state) { runMode (state, 1.0f, 1.0f); }
static void BM_JT1_HybridTwelveStages (benchmark::State& state) { runMode (state, 2.0f, 3.0f); }

BENCHMARK (BM_JT1_Flanger)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_JT1_Phaser)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_JT1_HybridTwelveStages)->Unit (benchmark::kMicrosecond);
