#include "Plugins/DrumPeerBenchmark.h"

// BX-1's built LV2 bundle and Debian's avldrums through the same LV2 host path.
static void BX1Hosted (benchmark::State& state)
{
    benchmarkHostedInstrument (state, juce::File (BX1_LV2_BUNDLE).getParentDirectory().getFullPathName(), BX1_LV2_URI, { 36 });
}

BENCHMARK (BX1Hosted)->Unit (benchmark::kMicrosecond);
BENCHMARK (benchmarkAvlDrums)->Unit (benchmark::kMicrosecond);
