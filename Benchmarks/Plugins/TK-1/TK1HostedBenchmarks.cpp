#include "Plugins/DrumPeerBenchmark.h"

// TK-1's built LV2 bundle and Debian's avldrums through the same LV2 host path.
static void TK1Hosted (benchmark::State& state)
{
    benchmarkHostedInstrument (state, juce::File (TK1_LV2_BUNDLE).getParentDirectory().getFullPathName(), TK1_LV2_URI, { 36 });
}

BENCHMARK (TK1Hosted)->Unit (benchmark::kMicrosecond);
BENCHMARK (benchmarkAvlDrums)->Unit (benchmark::kMicrosecond);
