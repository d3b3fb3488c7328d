#include "VelourBitcrusher.h"

#include <cmath>
#include <limits>

namespace
{
    constexpr float lowShelfHz = 350.0f, highShelfHz = 3500.0f, shelfQ = 0.7f, tiltDb = 9.0f;
    constexpr float saturatorPreGain = 0.85f, saturatorPostGain = 1.05f;
    constexpr float heldValueLimit = 1.5f;
    constexpr double engineRampSeconds = 0.025;

    // Rounds halves away from zero, as the quantiser's levels are symmetric around 0.
    float roundHalfAway (float value) noexcept { return value < 0.0f ? -std::floor (0.5f - value) : std::floor (value + 0.5f); }
}

VelourBitcrusher::VelourBitcrusher()
{
    // Each shelf owns a coefficient object that later updates overwrite in place.
    *lowShelf.state = juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    *highShelf.state = juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
}

void VelourBitcrusher::prepare (double newSampleRate, int maximumBlockSize, int channels)
{
    numChannels = juce::jmax (2, channels);
    sampleRate = newSampleRate;

    oversampler = std::make_unique<juce::dsp::Oversampling<float>> ((size_t) numChannels, 2,
                                                                     juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                                     true, true);
    oversampler->initProcessing ((size_t) juce::jmax (1, maximumBlockSize));
    oversampledRate = sampleRate * (double) oversampler->getOversamplingFactor();
    latencySamples = (int) oversampler->getLatencyInSamples();

    heldSample.assign ((size_t) numChannels, 0.0f);
    holdPhase.assign ((size_t) numChannels, 1.0f);

    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) juce::jmax (1, maximumBlockSize), (juce::uint32) numChannels };
    lowShelf.prepare (spec);
    highShelf.prepare (spec);
    lowShelf.reset();
    highShelf.reset();

    lastTone = std::numeric_limits<float>::lowest();
    updateToneCoefficients (0.0f);

    const auto rampSteps = std::floor (engineRampSeconds * oversampledRate);
    for (auto* smoother : { &driveSmoothed, &bitsSmoothed, &rateSmoothed, &ditherSmoothed })
    {
        smoother->reset ((int) rampSteps);
        smoother->setCurrentAndTargetValue (smoother->getTargetValue());
    }
}

void VelourBitcrusher::reset()
{
    if (oversampler != nullptr)
        oversampler->reset();
    std::fill (heldSample.begin(), heldSample.end(), 0.0f);
    std::fill (holdPhase.begin(), holdPhase.end(), 1.0f);
    lowShelf.reset();
    highShelf.reset();
}

void VelourBitcrusher::setTargets (const Targets& targets) noexcept
{
    driveSmoothed.setTargetValue (targets.driveGain);
    bitsSmoothed.setTargetValue (juce::jlimit (1.0f, 16.0f, targets.bits));
    rateSmoothed.setTargetValue (juce::jmax (targets.rateHz, 50.0f));
    ditherSmoothed.setTargetValue (juce::jlimit (0.0f, 1.0f, targets.dither));

    if (std::abs (targets.tone - lastTone) > 0.0001f)
    {
        lastTone = targets.tone;
        updateToneCoefficients (targets.tone);
    }
}

void VelourBitcrusher::updateToneCoefficients (float tone) noexcept
{
    const auto tilt = juce::jlimit (-tiltDb, tiltDb, tiltDb * tone);
    const auto lowGain = juce::Decibels::decibelsToGain (-tilt);
    const auto highGain = juce::Decibels::decibelsToGain (tilt);

    // Written into the existing coefficient objects: no allocation on the audio thread.
    using Design = juce::dsp::IIR::ArrayCoefficients<float>;
    *lowShelf.state = Design::makeLowShelf (sampleRate, lowShelfHz, shelfQ, lowGain);
    *highShelf.state = Design::makeHighShelf (sampleRate, highShelfHz, shelfQ, highGain);
}

void VelourBitcrusher::process (juce::dsp::AudioBlock<float> block) noexcept
{
    if (oversampler == nullptr || block.getNumSamples() == 0)
        return;

    auto up = oversampler->processSamplesUp (block);
    const auto channels = juce::jmin ((int) up.getNumChannels(), numChannels);
    const auto samples = (int) up.getNumSamples();

    for (int i = 0; i < samples; ++i)
    {
        const auto drive = driveSmoothed.getNextValue();
        const auto bits = bitsSmoothed.getNextValue();
        const auto rate = rateSmoothed.getNextValue();
        const auto dither = ditherSmoothed.getNextValue();

        const auto levels = juce::jmax (std::exp2 (bits) - 1.0f, 1.0f);
        const auto step = 2.0f / levels;
        const auto increment = (float) ((double) rate / oversampledRate);

        for (int c = 0; c < channels; ++c)
        {
            auto* sample = up.getChannelPointer ((size_t) c) + i;
            float noise = 0.0f;
            if (dither > 0.0f)
            {
                const auto u1 = random.nextFloat();
                const auto u2 = random.nextFloat();
                noise = dither * 0.5f * step * (u1 - u2);
            }

            auto& phase = holdPhase[(size_t) c];
            phase += increment;
            if (phase >= 1.0f)
            {
                auto y = std::tanh (*sample * drive * saturatorPreGain) * saturatorPostGain + noise;
                y = step * roundHalfAway (y / step);
                heldSample[(size_t) c] = juce::jlimit (-heldValueLimit, heldValueLimit, y);
                phase -= std::floor (phase);
            }

            *sample = heldSample[(size_t) c];
        }
    }

    oversampler->processSamplesDown (block);

    const juce::dsp::ProcessContextReplacing<float> context (block);
    lowShelf.process (context);
    highShelf.process (context);
}
