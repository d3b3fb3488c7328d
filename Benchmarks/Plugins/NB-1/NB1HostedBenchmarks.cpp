#include "HostedInstrument.h"

// NB-1 (eight voices) and Calf Wavetable, each given sixteen held notes
// through JUCE's LV2 host; "realtime" is the share of one core per block.
static void BM_NB1_Lv2_16Notes (benchmark::State& state)
{
    HostedInstrument::run (state, juce::File (NB1_LV2_BUNDLE).getParentDirectory().getFullPathName(), NB1_LV2_URI, 16);
}

static void BM_CalfWavetable_Lv2_16Notes_ForNB1 (benchmark::State& state)
{
    HostedInstrument::run (state, "/usr/lib/lv2", "http://calf.sourceforge.net/plugins/Wavetable", 16);
}

BENCHMARK (BM_NB1_Lv2_16Notes)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_CalfWavetable_Lv2_16Notes_ForNB1)->Unit (benchmark::kMicrosecond);
