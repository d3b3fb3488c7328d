/*
 * Holds PolyphaseOversampler to JUCE's oversampler sample by sample, for one, two and three
 * channels and for uneven block lengths. Each case prepares both once and then sends block after
 * block through up, a clip and down, so filter state carries over and an error left by one block
 * can show in the next. Both sides get copies of the same noise.
 */
#include <gtest/gtest.h>

#include "PolyphaseOversampler.h"

#include <random>

// QZ-1's oversampler against juce::dsp::Oversampling with the same design
// (two polyphase IIR half-band stages, maximum quality, integer latency): the
// same latency and, block after block, the same samples up and down.
namespace
{
    struct Case { int channels; std::vector<int> blockSizes; };

    // Draws from the caller's generator, so successive blocks continue one sequence instead of
    // repeating it.
    void fillNoise (juce::AudioBuffer<float>& buffer, std::mt19937& random)
    {
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, noise (random));
    }
}

TEST (QZ1PolyphaseOversampler, MatchesJuceOversamplingUpAndDown)
{
    // No length may exceed the 512 samples both sides are prepared for.
    const Case cases[] { { 2, { 512, 512, 37, 1, 512, 200 } }, { 1, { 64, 512, 3 } }, { 3, { 128, 511 } } };

    for (const auto& c : cases)
    {
        constexpr int maximumBlock = 512;
        // The second argument counts doubling stages: 2 means four times the rate, so 512 samples
        // become 2048.
        juce::dsp::Oversampling<float> reference ((size_t) c.channels, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
        reference.initProcessing (maximumBlock);
        PolyphaseOversampler ours;
        ours.prepare (c.channels, maximumBlock);
        ASSERT_EQ (ours.getLatencyInSamples(), reference.getLatencyInSamples()) << c.channels << " channels";

        // The fixed seed makes a failure repeatable.
        std::mt19937 random (3);
        for (const auto length : c.blockSizes)
        {
            juce::AudioBuffer<float> input (c.channels, length);
            fillNoise (input, random);
            auto referenceBuffer = input, ourBuffer = input;
            juce::dsp::AudioBlock<float> referenceBlock (referenceBuffer), ourBlock (ourBuffer);

            auto referenceUp = reference.processSamplesUp (referenceBlock);
            auto ourUp = ours.processSamplesUp (ourBlock);
            ASSERT_EQ (ourUp.getNumSamples(), referenceUp.getNumSamples());
            ASSERT_EQ (ourUp.getNumChannels(), referenceUp.getNumChannels());
            for (size_t channel = 0; channel < ourUp.getNumChannels(); ++channel)
                for (size_t i = 0; i < ourUp.getNumSamples(); ++i)
                {
                    ASSERT_NEAR (ourUp.getSample ((int) channel, (int) i), referenceUp.getSample ((int) channel, (int) i), 1.0e-6f)
                        << c.channels << " channels, up, channel " << channel << " at " << i;
                    // Something in between that the way down must band-limit.
                    const auto clipped = juce::jlimit (-0.5f, 0.5f, referenceUp.getSample ((int) channel, (int) i));
                    // Both sides get the reference's clipped value, so a small difference on the
                    // way up, within the tolerance, does not add to the one measured on the way
                    // down.
                    referenceUp.setSample ((int) channel, (int) i, clipped);
                    ourUp.setSample ((int) channel, (int) i, clipped);
                }

            reference.processSamplesDown (referenceBlock);
            ours.processSamplesDown (ourBlock);
            for (int channel = 0; channel < c.channels; ++channel)
                for (int i = 0; i < length; ++i)
                    ASSERT_NEAR (ourBuffer.getSample (channel, i), referenceBuffer.getSample (channel, i), 1.0e-6f)
                        << c.channels << " channels, down, channel " << channel << " at " << i;
        }
    }
}
