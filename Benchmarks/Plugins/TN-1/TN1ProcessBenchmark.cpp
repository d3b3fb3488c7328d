#include "TN1AudioProcessor.h"

#include "../Effects/EffectProcessBenchmark.h"

// TN-1's processBlock with its defaults, and heavy: a fifth up with feedback,
// drive, the formant shelf and Crystal's longest window.
static void BM_TN1_Defaults (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TN1AudioProcessor processor;
    benchmarkProcessBlock (state, processor);
}

static void BM_TN1_Heavy (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TN1AudioProcessor processor;
    setPlainValue (processor.apvts, "pitch", 7.0f);
    setPlainValue (processor.apvts, "feedback", 0.78f);
    setPlainValue (processor.apvts, "drive", 0.3f);
    setPlainValue (processor.apvts, "formant", 1.0f);
    setPlainValue (processor.apvts, "quality", 1.0f);
    setPlainValue (processor.apvts, "character", 4.0f);
    benchmarkProcessBlock (state, processor);
}

BENCHMARK (BM_TN1_Defaults)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TN1_Heavy)->Unit (benchmark::kMicrosecond);
