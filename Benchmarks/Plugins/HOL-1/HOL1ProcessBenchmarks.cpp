#include "HOL1AudioProcessor.h"
#include "Plugins/ProcessBlockTiming.h"

// HOL-1's processBlock on 512-frame stereo blocks of noise at 44.1 kHz, as a
// fraction of the block's real time on one core, with the room loaded.
using namespace ProcessBlockTiming;

namespace
{
    void processBlock (benchmark::State& state, bool heavy, bool automated)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        HOL1AudioProcessor processor;
        if (heavy)
        {
            processor.setSelectedIRName ("Infinite Bloom");   // 2.2 x 12 s, capped at 22 s
            setValue (processor, "size", 1.0f);
            setValue (processor, "decay", 1.0f);
            setValue (processor, "modulation", 1.0f);
            setValue (processor, "predelay", 500.0f);
        }
        processor.prepareToPlay (sampleRate, blockSize);

        // The convolution prepares the room in the background: wait until it is in.
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto expectedLength = (int) (sampleRate * (heavy ? 22.0 : 4.16)) - 1;
        for (int attempt = 0; attempt < 1000 && processor.engine.convolution.getCurrentIRSize() < expectedLength; ++attempt)
        {
            buffer.makeCopyOf (noiseBlock(), true);
            processor.processBlock (buffer, midi);
            juce::Thread::sleep (5);
        }
        if (processor.engine.convolution.getCurrentIRSize() < expectedLength)
        {
            state.SkipWithError ("the room did not load");
            return;
        }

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

static void BM_HOL1_ProcessBlock_Defaults (benchmark::State& state) { processBlock (state, false, false); }
static void BM_HOL1_ProcessBlock_Heavy (benchmark::State& state) { processBlock (state, true, false); }
static void BM_HOL1_ProcessBlock_Automated (benchmark::State& state) { processBlock (state, false, true); }

BENCHMARK (BM_HOL1_ProcessBlock_Defaults)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_HOL1_ProcessBlock_Heavy)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_HOL1_ProcessBlock_Automated)->Unit (benchmark::kMicrosecond);
