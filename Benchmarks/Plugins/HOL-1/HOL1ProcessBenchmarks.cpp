#include "HOL1AudioProcessor.h"
#include "Plugins/ProcessBlockTiming.h"

#include <ctime>

// HOL-1's processBlock on 512-frame stereo blocks of noise at 44.1 kHz, as a
// fraction of the block's real time on one core, with the room loaded.
using namespace ProcessBlockTiming;

namespace
{
    /** This thread's processor time in seconds: a block that the scheduler interrupts is not slower. */
    double threadSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
    }

    /** Times the slowest of a run of blocks: long partitions finish on some blocks only. */
    void timeWorstBlock (benchmark::State& state, juce::AudioProcessor& processor)
    {
        const auto source = noiseBlock();
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double worstSeconds = 0.0;
        for (auto _ : state)
        {
            buffer.makeCopyOf (source, true);
            const auto start = threadSeconds();
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            worstSeconds = juce::jmax (worstSeconds, threadSeconds() - start);
        }
        state.counters["worst_us"] = worstSeconds * 1.0e6;
        state.counters["worst_realtime"] = worstSeconds / (blockSize / sampleRate);
    }

    void processBlock (benchmark::State& state, bool heavy, bool automated, bool worstBlock = false)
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

        // The convolution takes the room over at a block: wait until it is in.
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

        if (worstBlock)
        {
            timeWorstBlock (state, processor);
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

/** Preparing a new 22 s room for the convolution, which the thread that loads it (the message thread) waits for. */
static void BM_HOL1_PrepareLongestRoom (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    IRLibrary library;
    library.sampleRate = sampleRate;
    juce::String description;
    const auto room = library.renderIR (library.indexOf ("Infinite Bloom"), 1.0f, 1.0f, description);
    RoomConvolution convolution;
    convolution.prepare (sampleRate, blockSize);
    for (auto _ : state)
        convolution.loadImpulseResponse (juce::AudioBuffer<float> (room), sampleRate);
    state.counters["ir_seconds"] = room.getNumSamples() / sampleRate;
}

static void BM_HOL1_ProcessBlock_Defaults (benchmark::State& state) { processBlock (state, false, false); }
static void BM_HOL1_ProcessBlock_Heavy (benchmark::State& state) { processBlock (state, true, false); }
static void BM_HOL1_ProcessBlock_Automated (benchmark::State& state) { processBlock (state, false, true); }
static void BM_HOL1_ProcessBlock_HeavyWorstBlock (benchmark::State& state) { processBlock (state, true, false, true); }

BENCHMARK (BM_HOL1_ProcessBlock_Defaults)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_HOL1_ProcessBlock_Heavy)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_HOL1_ProcessBlock_Automated)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_HOL1_PrepareLongestRoom)->Unit (benchmark::kMillisecond)->MinTime (2.0);   // past the first plans of each size
BENCHMARK (BM_HOL1_ProcessBlock_HeavyWorstBlock)->Unit (benchmark::kMicrosecond)->Iterations (4096);   // 47.6 s of audio
