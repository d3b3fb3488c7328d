/*
 * Renders impulses and noise through the bare reverb engine and measures the result: decay time,
 * onset, level and the lengths and gains of its delay lines. The tests set the engine's public
 * fields first, then call prepare and applyParameters, and only then process, mostly through
 * impulseResponse. Most start from plainWet, so that one property can be measured without the
 * others colouring it. Rates from 22.05 to 96 kHz show that times hold in seconds rather than in
 * samples.
 */
#include "VelourReverb.h"

#include "Support/ImpulseMeasures.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

// MZ-1's reverb network, measured on rendered impulse responses.
using namespace wirebank::test;

namespace
{
    const double sampleRates[] { 44100.0, 48000.0, 96000.0 };

    /** A wet-only reverb without damping, modulation or band limits, so the
        decay is the lines' own. */
    void plainWet (VelourReverb& reverb)
    {
        reverb.damping = 0.0f;
        reverb.modulation = 0.0f;
        reverb.mix = 1.0f;
        reverb.predelayMs = 0.0f;
        reverb.lowCutHz = 20.0f;
        reverb.highCutHz = 20000.0f;
    }

    // Set the reverb's fields before calling: they are applied once, after prepare, and hold for
    // the whole render. Both inputs get a unit impulse, but only the left output is returned. The
    // last block is cut to what remains, so 30 s at 44.1 kHz end with a block of 504 samples.
    std::vector<float> impulseResponse (VelourReverb& reverb, double rate, double seconds)
    {
        reverb.prepare (rate);
        reverb.applyParameters();
        const auto length = (int) (seconds * rate);
        std::vector<float> left ((size_t) length, 0.0f), right ((size_t) length, 0.0f);
        left[0] = right[0] = 1.0f;
        for (int start = 0; start < length; start += 512)
            reverb.process (left.data() + start, right.data() + start, juce::jmin (512, length - start));
        return left;
    }

    /** The response through a second-order low- or high-pass. */
    std::vector<float> band (std::vector<float> response, double rate, bool lowPass, double frequency)
    {
        juce::IIRFilter filter;
        filter.setCoefficients (lowPass ? juce::IIRCoefficients::makeLowPass (rate, frequency)
                                        : juce::IIRCoefficients::makeHighPass (rate, frequency));
        filter.processSamples (response.data(), (int) response.size());
        return response;
    }

}

TEST (MZ1Reverb, DecaysInTheTimeItReportsForEveryCharacter)
{
    // A new reverb for each of the 36 combinations keeps one tail out of the next. The two decay
    // settings stand for about 0.72 s and 2.04 s.
    for (const auto rate : sampleRates)
        for (int character = 0; character < 6; ++character)
            for (const auto decay : { 0.2f, 0.45f })
            {
                VelourReverb reverb;
                plainWet (reverb);
                reverb.character = character;
                reverb.decay = decay;
                const auto response = impulseResponse (reverb, rate, 2.5 * (double) reverb.rt60Seconds.load() + 0.5);
                const auto expected = (double) reverb.rt60Seconds.load();
                // Below 1 kHz: the lines' interpolated reads dull the highs a little on every pass.
                EXPECT_NEAR (measuredRt60 (band (response, rate, true, 1000.0), rate), expected, 0.1 * expected)
                    << "character " << character << ", decay " << decay << " at " << rate;
            }
}

TEST (MZ1Reverb, LongerDecayAndDampingShapeTheTail)
{
    VelourReverb reverb;
    plainWet (reverb);
    reverb.decay = 0.6f;
    // Worked out here instead of read from the engine, so the formula itself is checked: 0.1 *
    // 10^1.58 is about 3.8 s, and the 8 s render holds more than twice that.
    const auto expected = (double) juce::jmax (0.1f * std::pow (10.0f, 1.8f * 0.6f + 0.5f), 0.05f);
    const auto open = impulseResponse (reverb, 48000.0, 8.0);
    EXPECT_NEAR (measuredRt60 (band (open, 48000.0, true, 500.0), 48000.0), expected, 0.1 * expected);

    // Only the damping changes between the two renders, so any difference in the tail comes from
    // it.
    reverb.damping = 0.9f;
    const auto damped = impulseResponse (reverb, 48000.0, 8.0);
    const auto openHighs = measuredRt60 (band (open, 48000.0, false, 4000.0), 48000.0);
    const auto dampedHighs = measuredRt60 (band (damped, 48000.0, false, 4000.0), 48000.0);
    EXPECT_LT (dampedHighs, 0.5 * openHighs) << "damping shortens the tail of the highs";
    EXPECT_NEAR (measuredRt60 (band (damped, 48000.0, true, 200.0), 48000.0), expected, 0.15 * expected) << "and leaves the lows";
}

TEST (MZ1Reverb, PredelayHoldsBackTheWetSignal)
{
    // 250 ms at 44.1 kHz are 11025 samples, and 300 ms at 96 kHz are 28800, which is just the
    // longest predelay the check below allows, 0.3 s.
    struct Case { double rate; float predelayMs; int samples; };
    const Case cases[] { { 44100.0, 250.0f, 11025 }, { 32000.0, 250.0f, 8000 }, { 48000.0, 20.0f, 960 }, { 96000.0, 300.0f, 28800 } };
    for (const auto& testCase : cases)
    {
        VelourReverb withDelay, without;
        // Both reverbs get the same settings and then differ in predelay alone. With modulation
        // off the lines stand still, so the onset can be compared to the exact sample.
        for (auto* reverb : { &withDelay, &without })
        {
            plainWet (*reverb);
            reverb->diffusion = 0.0f;
        }
        withDelay.predelayMs = testCase.predelayMs;
        const auto delayed = impulseResponse (withDelay, testCase.rate, 0.8);
        const auto direct = impulseResponse (without, testCase.rate, 0.8);
        EXPECT_EQ (withDelay.getPredelaySamples(), juce::jmin (testCase.samples, (int) (0.3 * testCase.rate)));
        // The network takes some time of its own before it first sounds; subtracting the two
        // onsets removes it and leaves the predelay.
        EXPECT_EQ (firstSoundAt (delayed) - firstSoundAt (direct), withDelay.getPredelaySamples()) << testCase.rate;
    }
}

TEST (MZ1Reverb, MixZeroPassesTheInputUnchanged)
{
    for (const auto rate : sampleRates)
    {
        VelourReverb reverb;
        reverb.mix = 0.0f;
        reverb.prepare (rate);
        reverb.applyParameters();
        std::mt19937 random (5);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::vector<float> left (16384), right (16384);
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = noise (random);
            right[i] = noise (random);
        }
        // process works in place, so the input is copied first and kept for the comparison. That
        // comparison has no tolerance: at mix 0 each sample must come back bit for bit equal in
        // value.
        auto processedLeft = left, processedRight = right;
        reverb.process (processedLeft.data(), processedRight.data(), (int) left.size());
        EXPECT_EQ (processedLeft, left) << rate;
        EXPECT_EQ (processedRight, right) << rate;
        EXPECT_GT (reverb.wetLevelLeft.load(), 0.0f) << "the reverb still runs";
    }
}

TEST (MZ1Reverb, AMonoBufferTakesTheLeftInputForBothSides)
{
    VelourReverb reverb;
    plainWet (reverb);
    reverb.prepare (44100.0);
    reverb.applyParameters();
    std::vector<float> mono (44100, 0.0f);
    mono[0] = 1.0f;
    // A null right channel marks a mono buffer. 100 blocks of 441 samples make up the second of
    // sound.
    for (int start = 0; start < 44100; start += 441)
        reverb.process (mono.data() + start, nullptr, 441);
    // Finds the largest sample by magnitude, starting at 100 so that the impulse at index 0 cannot
    // count as reverb.
    EXPECT_GT (std::abs (*std::max_element (mono.begin() + 100, mono.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); })), 1.0e-3f);
    EXPECT_GT (reverb.wetLevelRight.load(), 0.0f);
}

TEST (MZ1Reverb, HighCutStaysStableWhereItsCeilingPassesHalfTheRate)
{
    // Half of these rates is 16000 and 11025 Hz, both below the 20000 Hz asked of the high cut, so
    // the filter has to be designed for a lower frequency than the setting.
    for (const auto rate : { 32000.0, 22050.0 })
    {
        VelourReverb reverb;
        plainWet (reverb);
        reverb.highCutHz = 20000.0f;
        reverb.lowCutHz = 1000.0f;
        const auto response = impulseResponse (reverb, rate, 2.0);
        float peak = 0.0f;
        for (auto sample : response)
            peak = std::max (peak, std::abs (sample));
        EXPECT_TRUE (std::isfinite (peak)) << rate;
        EXPECT_LT (peak, 1.0f) << rate;
    }
}

TEST (MZ1Reverb, ALongTailHoldsNoSubnormalSamples)
{
    juce::ScopedNoDenormals noDenormals;   // as the processor runs it
    VelourReverb reverb;
    plainWet (reverb);
    // The shortest decay, about 0.32 s for 60 dB. Normal floats end near -760 dB, which the tail
    // reaches after some 4 s, well within the 30 s rendered.
    reverb.decay = 0.0f;
    reverb.damping = 0.5f;
    const auto response = impulseResponse (reverb, 44100.0, 30.0);
    int subnormals = 0;
    for (auto sample : response)
        if (sample != 0.0f && std::abs (sample) < FLT_MIN)
            ++subnormals;
    EXPECT_EQ (subnormals, 0);
    EXPECT_LT (std::abs (response.back()), 1.0e-30f) << "the tail reached the smallest levels";
}

TEST (MZ1Reverb, LineLengthsAndGainsFollowSizeDecayAndCharacter)
{
    struct Case { double rate; int character; float size, decay, modulation; float firstLength, lastLength, firstGain, rt60, depth; };
    // A line's gain lets it fall 60 dB in the decay time: 10^(-3 * 2938.44 / (48000 * 3.0903)) is
    // 0.8721. In the last case this would give 0.9992, but the gain is held at 0.999. The
    // modulation depth is a time, so the first two cases share 1.05 ms, which is 50.4 samples at
    // 48 kHz and 46.305 at 44.1 kHz.
    const Case cases[] {
        { 48000.0, 0, 0.55f, 0.55f, 0.3f, 2938.44f, 6814.68f, 0.8721f, 3.0903f, 50.4f },
        { 44100.0, 4, 1.0f, 1.0f, 0.3f, 6262.2f, 13141.8f, 0.9520f, 19.9526f, 46.305f },
        { 48000.0, 5, 0.0f, 1.0f, 1.0f, 108.0f, 626.4f, 0.999f, 19.9526f, 302.4f },
    };
    for (const auto& testCase : cases)
    {
        VelourReverb reverb;
        reverb.character = testCase.character;
        reverb.size = testCase.size;
        reverb.decay = testCase.decay;
        reverb.modulation = testCase.modulation;
        reverb.prepare (testCase.rate);
        reverb.applyParameters();
        EXPECT_NEAR (reverb.getLineDelay (0), testCase.firstLength, 0.05f);
        EXPECT_NEAR (reverb.getLineDelay (7), testCase.lastLength, 0.05f);
        EXPECT_NEAR (reverb.getLineGain (0), testCase.firstGain, 1.0e-4f);
        EXPECT_NEAR (reverb.rt60Seconds.load(), testCase.rt60, 1.0e-3f);
        EXPECT_NEAR (reverb.getModulationDepth(), testCase.depth, 0.01f);
    }
}
