#include "DelayRing.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <random>

// MZ-1's delay ring stands in for JUCE's linear-interpolating delay line in
// the reverb: it must read the very same samples, so the sound stays as it was.
namespace
{
    struct RingCase
    {
        const char* name;
        int capacity;
        bool pushFirst;       ///< the predelay pushes, then reads; the network's lines read, then push
        float longestRead;    ///< as a share of the capacity
    };

    const RingCase ringCases[] {
        { "PredelayAt44k1", (int) (0.3 * 44100.0) + 4, true, 1.0f },
        { "DiffuserLine", 4096, false, 0.1f },
        { "NetworkLineAt96k", (int) (0.4 * 96000.0) + 4, false, 1.0f },
        { "ShortestLine", 3, true, 1.0f },
    };
}

class MZ1DelayRing : public ::testing::TestWithParam<RingCase> {};

TEST_P (MZ1DelayRing, ReadsWhatJucesLinearDelayLineReads)
{
    const auto& ringCase = GetParam();
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> reference;
    reference.setMaximumDelayInSamples (ringCase.capacity);
    reference.prepare ({ 48000.0, 1, 1 });
    reference.reset();
    DelayRing ring;
    ring.setMaximumDelayInSamples (ringCase.capacity);
    ASSERT_EQ (ring.getMaximumDelayInSamples(), reference.getMaximumDelayInSamples());

    // The reverb never reads within two samples of the end; whole and
    // fractional delays, jumping and gliding, over several trips round the ring.
    const auto longest = juce::jmax (0.0f, ((float) ring.getMaximumDelayInSamples() - 2.0f) * ringCase.longestRead);
    std::mt19937 random (7);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f), delayDraw (0.0f, longest);
    const auto steps = 3 * ringCase.capacity + 2000;
    float delay = 0.0f;
    for (int step = 0; step < steps; ++step)
    {
        if (step % 97 == 0)
            delay = step % 2 == 0 ? std::floor (delayDraw (random)) : delayDraw (random);
        else
            delay = juce::jlimit (0.0f, longest, delay + 0.013f);

        const auto input = sample (random);
        if (ringCase.pushFirst)
        {
            reference.pushSample (0, input);
            ring.pushSample (input);
        }
        const auto expected = reference.popSample (0, delay, true);
        const auto actual = ring.popSample (delay);
        if (! ringCase.pushFirst)
        {
            reference.pushSample (0, input);
            ring.pushSample (input);
        }
        ASSERT_EQ (actual, expected) << "step " << step << ", delay " << delay;
    }

    // After a reset both hold silence again.
    ring.reset();
    reference.reset();
    EXPECT_EQ (ring.popSample (1.5f), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Lines, MZ1DelayRing, ::testing::ValuesIn (ringCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
