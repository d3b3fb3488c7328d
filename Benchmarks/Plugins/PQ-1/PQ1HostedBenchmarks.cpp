#include "PQ1BenchmarkKit.h"
#include "Plugins/DrumPeerBenchmark.h"

// PQ-1's built LV2 bundle with a kit of 16 samples, all pads hit twice per
// block, beside Debian's avldrums, both through the same LV2 host path.
static void PQ1Hosted (benchmark::State& state)
{
    PQ1BenchmarkKit kit;
    const auto loadKit = [&kit] (juce::AudioPluginInstance& plugin)
    {
        // JUCE's LV2 host keeps the lilv state text; its state-string literal holds PQ-1's own state.
        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);
        const auto text = hostState.toString();
        const auto open = text.indexOfChar (text.indexOf (":StateString>"), '"');
        const auto close = text.indexOfChar (open + 1, '"');
        if (open < 0 || close < 0)
            return false;
        const auto replaced = text.substring (0, open + 1) + kit.state.toBase64Encoding() + text.substring (close);
        plugin.setStateInformation (replaced.toRawUTF8(), (int) replaced.getNumBytesAsUTF8() + 1);
        return true;
    };
    benchmarkHostedBlocks (state, juce::File (PQ1_LV2_BUNDLE).getParentDirectory().getFullPathName(), PQ1_LV2_URI,
                               { PQ1BenchmarkKit::allPadsTwice (512) }, loadKit);
}

BENCHMARK (PQ1Hosted)->Unit (benchmark::kMicrosecond);
BENCHMARK (benchmarkAvlDrums)->Unit (benchmark::kMicrosecond);
BENCHMARK (benchmarkAvlDrumsAllNotesAtOnce)->Unit (benchmark::kMicrosecond);
