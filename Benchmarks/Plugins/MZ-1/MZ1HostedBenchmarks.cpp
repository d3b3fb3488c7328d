#include "HostedLv2Timing.h"

// MZ-1's LV2 bundle and Dragonfly Room, each through JUCE's LV2 hosting
// on the same noise.
namespace
{
    void useOurBundle()
    {
        HostedLv2Timing::useLv2Path (juce::File (MZ1_LV2_BUNDLE).getParentDirectory().getFullPathName());
    }
}

static void BM_MZ1_Lv2_Defaults (benchmark::State& state)
{
    useOurBundle();
    HostedLv2Timing::processBlocks (state, MZ1_LV2_URI);
}

static void BM_DragonflyRoom_Lv2_Defaults (benchmark::State& state)
{
    useOurBundle();
    HostedLv2Timing::processBlocks (state, "urn:dragonfly:room");
}

BENCHMARK (BM_MZ1_Lv2_Defaults)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_DragonflyRoom_Lv2_Defaults)->Unit (benchmark::kMicrosecond);
