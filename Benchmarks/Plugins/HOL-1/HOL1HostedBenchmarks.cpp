#include "HostedLv2Timing.h"

// HOL-1's LV2 bundle and Dragonfly Hall, each through JUCE's LV2 hosting on
// the same noise.
namespace
{
    void useOurBundle()
    {
        HostedLv2Timing::useLv2Path (juce::File (HOL1_LV2_BUNDLE).getParentDirectory().getFullPathName());
    }

    /** HOL-1 crossfades its room in (a rebuild may wait for the host's message thread): two seconds of blocks before timing. */
    void letTheRoomLoad (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> buffer (2, HostedLv2Timing::blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < 400; ++block)
        {
            buffer.clear();
            plugin.processBlock (buffer, midi);
            juce::Thread::sleep (5);
        }
    }
}

static void BM_HOL1_Lv2_Defaults (benchmark::State& state)
{
    useOurBundle();
    HostedLv2Timing::processBlocks (state, HOL1_LV2_URI, letTheRoomLoad);
}

static void BM_HOL1_Lv2_LongestRoom (benchmark::State& state)
{
    useOurBundle();
    HostedLv2Timing::processBlocks (state, HOL1_LV2_URI, [] (juce::AudioPluginInstance& plugin)
    {
        HostedLv2Timing::setByName (plugin, "Size", 1.0f);   // the Concert Hall at 2.2 x 3.2 s
        HostedLv2Timing::setByName (plugin, "Decay", 1.0f);
        letTheRoomLoad (plugin);
    });
}

static void BM_DragonflyHall_Lv2_Defaults (benchmark::State& state)
{
    useOurBundle();
    HostedLv2Timing::processBlocks (state, "https://github.com/michaelwillis/dragonfly-reverb");
}

BENCHMARK (BM_HOL1_Lv2_Defaults)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_HOL1_Lv2_LongestRoom)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_DragonflyHall_Lv2_Defaults)->Unit (benchmark::kMicrosecond);
