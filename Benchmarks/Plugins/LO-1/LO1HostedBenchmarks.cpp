#include "HostedInstrument.h"

// LO-1 and Calf Monosynth, both monophonic, each given sixteen held notes
// through JUCE's LV2 host; "realtime" is the share of one core per block.
static void BM_LO1_Lv2_16Notes (benchmark::State& state)
{
    HostedInstrument::run (state, juce::File (LO1_LV2_BUNDLE).getParentDirectory().getFullPathName(), LO1_LV2_URI, 16);
}

static void BM_CalfMonosynth_Lv2_16Notes (benchmark::State& state)
{
    HostedInstrument::run (state, "/usr/lib/lv2", "http://calf.sourceforge.net/plugins/Monosynth", 16);
}

BENCHMARK (BM_LO1_Lv2_16Notes)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_CalfMonosynth_Lv2_16Notes)->Unit (benchmark::kMicrosecond);
