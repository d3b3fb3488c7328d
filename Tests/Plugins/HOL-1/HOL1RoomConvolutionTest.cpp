#include "RoomConvolution.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <random>

// HOL-1's own partitioned convolution against JUCE's (uniform head of 4096
// samples, the rest in 4096-sample partitions, no latency): the same output
// within float rounding for short and long rooms, any block pattern, IR
// changes with their crossfade, and resets.
namespace
{
    /** A decaying stereo noise room, the channels apart, with a silent stretch (an IR with pre-delay). */
    juce::AudioBuffer<float> noiseRoom (int length, int channels, unsigned seed)
    {
        juce::AudioBuffer<float> ir (channels, length);
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        const auto silentFrom = length / 3, silentTo = length / 3 + length / 8;
        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < length; ++i)
            {
                const auto silent = length > 64 && i >= silentFrom && i < silentTo;
                ir.setSample (channel, i, silent ? 0.0f : noise (random) * std::exp (-3.0f * (float) i / (float) length));
            }
        return ir;
    }

    /** Runs both convolutions over the same noise in the given call sizes and returns the largest
        difference relative to the reference's peak. Between calls, events[call] may change both. */
    struct ConvolutionPair
    {
        /** Loads the IR before preparing, so it is in from the first sample. */
        ConvolutionPair (const juce::AudioBuffer<float>& ir, double rate, int maximumBlock)
        {
            reference.loadImpulseResponse (juce::AudioBuffer<float> (ir), rate, juce::dsp::Convolution::Stereo::yes,
                                           juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::yes);
            ours.loadImpulseResponse (juce::AudioBuffer<float> (ir), rate);
            prepare (rate, maximumBlock);
        }

        /** Prepared before any IR, as the processor does: the first IR crossfades in from a plain unit impulse. */
        ConvolutionPair (double rate, int maximumBlock)
        {
            prepare (rate, maximumBlock);
        }

        void prepare (double rate, int maximumBlock)
        {
            reference.prepare ({ rate, (juce::uint32) maximumBlock, 2 });
            ours.prepare (rate, maximumBlock);
        }

        void load (const juce::AudioBuffer<float>& ir, double rate)
        {
            reference.loadImpulseResponse (juce::AudioBuffer<float> (ir), rate, juce::dsp::Convolution::Stereo::yes,
                                           juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::yes);
            ours.loadImpulseResponse (juce::AudioBuffer<float> (ir), rate);
            // JUCE prepares its engine on a background thread and takes it at the next block: let it finish.
            juce::Thread::sleep (600);
        }

        void reset()
        {
            reference.reset();
            ours.reset();
        }

        /** Processes count samples in one call on both; tracks the peak and the largest difference. */
        void process (int count)
        {
            juce::AudioBuffer<float> expected (2, count), actual (2, count);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < count; ++i)
                    expected.setSample (channel, i, noise (random));
            actual.makeCopyOf (expected);

            juce::dsp::AudioBlock<float> block (expected);
            reference.process (juce::dsp::ProcessContextReplacing<float> (block));
            ours.process (actual.getWritePointer (0), actual.getWritePointer (1), count);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < count; ++i)
                {
                    peak = juce::jmax (peak, std::abs (expected.getSample (channel, i)));
                    largestDifference = juce::jmax (largestDifference, std::abs (expected.getSample (channel, i) - actual.getSample (channel, i)));
                }
            processed += count;
        }

        double relativeDifferenceDb() const
        {
            return juce::Decibels::gainToDecibels ((double) largestDifference / juce::jmax (1.0e-30, (double) peak), -400.0);
        }

        juce::dsp::Convolution reference { juce::dsp::Convolution::NonUniform { 4096 } };
        RoomConvolution ours;
        std::mt19937 random { 5 };
        std::uniform_real_distribution<float> noise { -0.5f, 0.5f };
        float peak = 0.0f, largestDifference = 0.0f;
        int processed = 0;
    };

    /** Call sizes cycling through a pattern, never above the prepared maximum. */
    void processPattern (ConvolutionPair& pair, const std::vector<int>& pattern, int maximumBlock, int samples)
    {
        for (size_t call = 0; pair.processed < samples; ++call)
            pair.process (juce::jmin (pattern[call % pattern.size()], maximumBlock, samples - pair.processed));
    }
}

TEST (HOL1RoomConvolution, MatchesJuceConvolutionForEveryLengthAndBlockPattern)
{
    struct Case
    {
        int irLength;
        int channels;
        int maximumBlock;
        std::vector<int> pattern;
        int samples;
    };
    const Case cases[] {
        { 1, 2, 512, { 512 }, 4096 },
        { 300, 1, 512, { 512, 7, 1, 333 }, 8192 },
        { 4096, 2, 512, { 512 }, 20000 },
        { 5000, 2, 480, { 480, 17, 1, 256 }, 20000 },
        { 40000, 2, 512, { 512 }, 90000 },
        { 40000, 2, 1, { 1 }, 45000 },
        { 40000, 2, 1000, { 999, 1, 1000, 3 }, 90000 },
        { 300000, 2, 512, { 511, 512, 1, 100 }, 330000 },
        { 970200, 2, 512, { 512 }, 1000000 },   // the longest room, 22 s
    };
    for (const auto& testCase : cases)
    {
        ConvolutionPair pair (noiseRoom (testCase.irLength, testCase.channels, (unsigned) testCase.irLength), 44100.0, testCase.maximumBlock);
        processPattern (pair, testCase.pattern, testCase.maximumBlock, testCase.samples);
        EXPECT_LT (pair.relativeDifferenceDb(), -100.0)
            << testCase.irLength << " samples, blocks up to " << testCase.maximumBlock;
        EXPECT_EQ (pair.ours.getCurrentIRSize(), pair.reference.getCurrentIRSize());
    }
}

TEST (HOL1RoomConvolution, MatchesJuceConvolutionThroughIRChangesAndResets)
{
    // The processor's order at 48 kHz: prepared first, then the room, which fades in from the
    // unloaded state. Then new rooms as size and decay move under automation.
    ConvolutionPair pair (48000.0, 512);
    pair.load (noiseRoom (40000, 2, 1), 48000.0);
    processPattern (pair, { 512, 100, 1 }, 512, 10000);
    pair.load (noiseRoom (70000, 2, 2), 44100.0);
    processPattern (pair, { 512, 100, 1 }, 512, 20000);   // into the crossfade
    pair.load (noiseRoom (9000, 1, 3), 44100.0);   // arrives while the last one still fades in
    processPattern (pair, { 512 }, 512, 60000);
    pair.reset();
    processPattern (pair, { 333, 512 }, 512, 100000);
    pair.load (noiseRoom (50000, 2, 4), 44100.0);   // another rate: resampled to the running one
    processPattern (pair, { 512 }, 512, 160000);

    EXPECT_LT (pair.relativeDifferenceDb(), -100.0);
    EXPECT_EQ (pair.ours.getCurrentIRSize(), pair.reference.getCurrentIRSize());
}
