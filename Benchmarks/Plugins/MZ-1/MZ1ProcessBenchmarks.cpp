#include "MZ1AudioProcessor.h"
#include "Plugins/ProcessBlockTiming.h"

// MZ-1's processBlock on 512-frame stereo blocks of noise at 44.1 kHz, as a
// fraction of the block's real time on one core.
using namespace ProcessBlockTiming;

namespace
{
    void processBlock (benchmark::State& state, bool heavy, bool automated)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        MZ1AudioProcessor processor;
        if (heavy)
        {
            setValue (processor, "character", 4.0f);   // Cathedral, the longest lines
            setValue (processor, "size", 1.0f);
            setValue (processor, "decay", 1.0f);
            setValue (processor, "modulation", 1.0f);
            setValue (processor, "predelay", 250.0f);
        }
        processor.prepareToPlay (sampleRate, blockSize);

        // Automated: a parameter moves every block, new coefficients each time.
        float highCut = 3000.0f;
        std::function<void()> moveHighCut;
        if (automated)
            moveHighCut = [&]
            {
                highCut = highCut > 15000.0f ? 3000.0f : highCut + 100.0f;
                setValue (processor, "highcut", highCut);
            };
        timeBlocks (state, processor, moveHighCut);
    }
}

static void BM_MZ1_ProcessBlock_Defaults (benchmark::State& state) { processBlock (state, false, false); }
static void BM_MZ1_ProcessBlock_Heavy (benchmark::State& state) { processBlock (state, true, false); }
static void BM_MZ1_ProcessBlock_Automated (benchmark::State& state) { processBlock (state, true, true); }

BENCHMARK (BM_MZ1_ProcessBlock_Defaults)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_MZ1_ProcessBlock_Heavy)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_MZ1_ProcessBlock_Automated)->Unit (benchmark::kMicrosecond);
