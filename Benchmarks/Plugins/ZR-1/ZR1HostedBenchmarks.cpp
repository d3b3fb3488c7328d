#include "Plugins/DrumPeerBenchmark.h"

// ZR-1's built LV2 bundle and Debian's avldrums through the same LV2 host path.
static void ZR1Hosted (benchmark::State& state)
{
    benchmarkHostedInstrument (state, juce::File (ZR1_LV2_BUNDLE).getParentDirectory().getFullPathName(), ZR1_LV2_URI, { 36 });
}

BENCHMARK (ZR1Hosted)->Unit (benchmark::kMicrosecond);
BENCHMARK (benchmarkAvlDrums)->Unit (benchmark::kMicrosecond);
