#include "VelourBitcrusher.h"

#include "FastMath.h"

#include <cmath>
#include <limits>

namespace
{
    constexpr float lowShelfHz = 350.0f, highShelfHz = 3500.0f, shelfQ = 0.7f, tiltDb = 9.0f;
    constexpr float saturatorPreGain = 0.85f, saturatorPostGain = 1.05f;
    constexpr float heldValueLimit = 1.5f;
    constexpr double engineRampSeconds = 0.025;

    // Rounds halves away from zero, as the quantiser's levels are symmetric
    // around 0: the magnitude rounded, the sign put back. No branch, so loops
    // over it vectorise; |value| stays far below the int range (at most
    // 1.55 / the smallest step).
    float roundHalfAway (float value) noexcept
    {
        return std::copysign ((float) (int) (std::abs (value) + 0.5f), value);
    }

    float limitHeld (float value) noexcept
    {
        value = value < heldValueLimit ? value : heldValueLimit;
        return value > -heldValueLimit ? value : -heldValueLimit;
    }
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

    oversampler.prepare (numChannels, juce::jmax (1, maximumBlockSize));
    prepared = true;
    oversampledRate = sampleRate * (double) oversamplingFactor;
    latencySamples = (int) oversampler.getLatencyInSamples();

    heldSample.assign ((size_t) numChannels, 0.0f);
    const auto oversampledBlock = (size_t) juce::jmax (1, maximumBlockSize) * (size_t) oversamplingFactor;
    crushedScratch.assign (oversampledBlock, 0.0f);
    noiseScratch.assign (oversampledBlock * (size_t) numChannels, 0.0f);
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
    if (prepared)
        oversampler.reset();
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
    if (! prepared || block.getNumSamples() == 0)
        return;

    auto up = oversampler.processSamplesUp (block);
    const auto channels = juce::jmin ((int) up.getNumChannels(), numChannels);
    const auto samples = (int) up.getNumSamples();

    if (driveSmoothed.isSmoothing() || bitsSmoothed.isSmoothing() || rateSmoothed.isSmoothing() || ditherSmoothed.isSmoothing())
        crushGliding (up, channels, samples);
    else
        crushSteady (up, channels, samples);

    oversampler.processSamplesDown (block);

    const juce::dsp::ProcessContextReplacing<float> context (block);
    lowShelf.process (context);
    highShelf.process (context);
}

void VelourBitcrusher::crushGliding (juce::dsp::AudioBlock<float>& up, int channels, int samples) noexcept
{
    // The depth's levels and the hold increment change only while their
    // values glide: recomputed (exp2, a division) only then.
    float levelsFor = -1.0f, step = 1.0f;
    float incrementFor = -1.0f, increment = 0.0f;
    auto* phases = holdPhase.data();
    auto* held = heldSample.data();

    for (int i = 0; i < samples; ++i)
    {
        const auto drive = driveSmoothed.getNextValue();
        const auto bits = bitsSmoothed.getNextValue();
        const auto rate = rateSmoothed.getNextValue();
        const auto dither = ditherSmoothed.getNextValue();

        if (bits != levelsFor)
        {
            step = quantiserStep (bits);
            levelsFor = bits;
        }
        if (rate != incrementFor)
        {
            increment = (float) ((double) rate / oversampledRate);
            incrementFor = rate;
        }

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

            auto& phase = phases[c];
            phase += increment;
            if (phase >= 1.0f)
            {
                held[c] = crush (*sample, drive, step, noise);
                phase -= std::floor (phase);
            }

            *sample = held[c];
        }
    }
}

void VelourBitcrusher::crushSteady (juce::dsp::AudioBlock<float>& up, int channels, int samples) noexcept
{
    // With nothing gliding, each channel runs on its own: the crushed value of
    // every sample first (vectorised), then the hold picks the ones it takes,
    // without a branch. The dither's draws keep their order: per sample, each
    // channel's pair in turn.
    const auto drive = driveSmoothed.getTargetValue();
    const auto step = quantiserStep (bitsSmoothed.getTargetValue());
    const auto increment = (float) ((double) rateSmoothed.getTargetValue() / oversampledRate);
    const auto dither = ditherSmoothed.getTargetValue();

    auto* noise = noiseScratch.data();
    if (dither > 0.0f)
    {
        for (int i = 0; i < samples; ++i)
            for (int c = 0; c < channels; ++c)
            {
                const auto u1 = random.nextFloat();
                const auto u2 = random.nextFloat();
                noise[c * samples + i] = dither * 0.5f * step * (u1 - u2);
            }
    }
    else
    {
        std::fill (noise, noise + channels * samples, 0.0f);
    }

    auto* crushed = crushedScratch.data();
    for (int c = 0; c < channels; ++c)
    {
        auto* sample = up.getChannelPointer ((size_t) c);
        const auto* channelNoise = noise + c * samples;
        // crush() in three loops, each of which vectorises.
        FastMath::tanh (crushed, sample, drive * saturatorPreGain, saturatorPostGain, samples);
        for (int i = 0; i < samples; ++i)
            crushed[i] = step * roundHalfAway ((crushed[i] + channelNoise[i]) / step);
        for (int i = 0; i < samples; ++i)
            crushed[i] = limitHeld (crushed[i]);

        auto phase = holdPhase[(size_t) c];
        auto held = heldSample[(size_t) c];
        for (int i = 0; i < samples; ++i)
        {
            phase += increment;
            const auto takes = phase >= 1.0f;
            // phase is positive here, so truncation is its floor.
            const auto wrapped = phase - (float) (int) phase;
            held = takes ? crushed[i] : held;
            phase = takes ? wrapped : phase;
            sample[i] = held;
        }
        holdPhase[(size_t) c] = phase;
        heldSample[(size_t) c] = held;
    }
}

float VelourBitcrusher::quantiserStep (float bits) noexcept
{
    const auto levels = juce::jmax (std::exp2 (bits) - 1.0f, 1.0f);
    return 2.0f / levels;
}

float VelourBitcrusher::crush (float sample, float drive, float step, float noise) noexcept
{
    const auto y = FastMath::tanh (sample * drive * saturatorPreGain) * saturatorPostGain + noise;
    return limitHeld (step * roundHalfAway (y / step));
}
