#include "HostedLv2Timing.h"

// EK-1's LV2 bundle and Calf Vintage Delay, each through JUCE's LV2 hosting
// on the same noise.
namespace
{
    void useOurBundle()
    {
        HostedLv2Timing::useLv2Path (juce::File (EK1_LV2_BUNDLE).getParentDirectory().getFullPathName());
    }
}

static void BM_EK1_Lv2_Defaults (benchmark::State& state)
{
    useOurBundle();
    HostedLv2Timing::processBlocks (state, EK1_LV2_URI);
}

static void BM_CalfVintageDelay_Lv2_Defaults (benchmark::State& state)
{
    useOurBundle();
    HostedLv2Timing::processBlocks (state, "http://calf.sourceforge.net/plugins/VintageDelay");
}

BENCHMARK (BM_EK1_Lv2_Defaults)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_CalfVintageDelay_Lv2_Defaults)->Unit (benchmark::kMicrosecond);
