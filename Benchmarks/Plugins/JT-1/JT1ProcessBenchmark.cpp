#include "JT1AudioProcessor.h"

#include "../Effects/EffectProcessBenchmark.h"

// JT-1's processBlock as flanger (its defaults), as phaser and as twelve-stage
// hybrid; and the flanger at its shortest delays with full feedback, where the
// delay is often shorter than the engine's chunk and read sample by sample.
static void runMode (benchmark::State& state, float mode, float stagesIndex, float manual = 40.0f, float feedback = 30.0f)
{
    juce::ScopedJuceInitialiser_GUI juce;
    JT1AudioProcessor processor;
    setPlainValue (processor.apvts, "mode", mode);
    setPlainValue (processor.apvts, "stages", stagesIndex);
    setPlainValue (processor.apvts, "manual", manual);
    setPlainValue (processor.apvts, "feedback", feedback);
    benchmarkProcessBlock (state, processor);
}

static void BM_JT1_Flanger (benchmark::State& state) { runMode (state, 0.0f, 1.0f); }
static void BM_JT1_Phaser (benchmark::State& state) { runMode (state, 1.0f, 1.0f); }
static void BM_JT1_HybridTwelveStages (benchmark::State& state) { runMode (state, 2.0f, 3.0f); }
static void BM_JT1_FlangerShortestDelays (benchmark::State& state) { runMode (state, 0.0f, 1.0f, 0.0f, 95.0f); }

BENCHMARK (BM_JT1_Flanger)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_JT1_Phaser)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_JT1_HybridTwelveStages)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_JT1_FlangerShortestDelays)->Unit (benchmark::kMicrosecond);
