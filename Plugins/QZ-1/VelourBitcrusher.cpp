#include "VelourBitcrusher.h"

#include "FastMath.h"

#include <array>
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
    lowShelf = juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    highShelf = juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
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
    crushedScratch.assign (oversampledBlock + 1, 0.0f);
    holdSourceScratch.assign (oversampledBlock * 2, 0);
    noiseScratch.assign (oversampledBlock * (size_t) numChannels, 0.0f);
    holdPhase.assign ((size_t) numChannels, 1.0f);

    shelfStates.assign ((size_t) numChannels, {});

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
    std::fill (shelfStates.begin(), shelfStates.end(), ShelfStates {});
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
    lowShelf = Design::makeLowShelf (sampleRate, lowShelfHz, shelfQ, lowGain);
    highShelf = Design::makeHighShelf (sampleRate, highShelfHz, shelfQ, highGain);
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

    applyTone (block);
}

void VelourBitcrusher::applyTone (juce::dsp::AudioBlock<float>& block) noexcept
{
    // The low shelf, then the high shelf: transposed direct form II biquads
    // as juce::dsp::IIR::Filter computes them, but both and two channels in
    // one pass, so that their four feedback loops overlap.
    const auto channels = juce::jmin ((int) block.getNumChannels(), numChannels);
    const auto numSamples = block.getNumSamples();
    for (int first = 0; first < channels; first += 2)
    {
        if (first + 1 < channels)
            applyTone<2> (block, first, numSamples);
        else
            applyTone<1> (block, first, numSamples);
    }
}

template <std::size_t channels>
void VelourBitcrusher::applyTone (juce::dsp::AudioBlock<float>& block, int firstChannel, size_t numSamples) noexcept
{
    const auto* low = lowShelf.getRawCoefficients();
    const auto* high = highShelf.getRawCoefficients();
    const auto lowB0 = low[0], lowB1 = low[1], lowB2 = low[2], lowA1 = low[3], lowA2 = low[4];
    const auto highB0 = high[0], highB1 = high[1], highB2 = high[2], highA1 = high[3], highA2 = high[4];

    std::array<float*, channels> samples;
    std::array<ShelfStates, channels> states;
    for (std::size_t c = 0; c < channels; ++c)
    {
        samples[c] = block.getChannelPointer ((size_t) firstChannel + c);
        states[c] = shelfStates[(size_t) firstChannel + c];
    }

    for (size_t i = 0; i < numSamples; ++i)
        for (std::size_t c = 0; c < channels; ++c)
        {
            auto& [low1, low2, high1, high2] = states[c];
            const auto input = samples[c][i];
            const auto shelved = (input * lowB0) + low1;
            low1 = (input * lowB1) - (shelved * lowA1) + low2;
            low2 = (input * lowB2) - (shelved * lowA2);
            const auto output = (shelved * highB0) + high1;
            high1 = (shelved * highB1) - (output * highA1) + high2;
            high2 = (shelved * highB2) - (output * highA2);
            samples[c][i] = output;
        }

    // As the JUCE filter does after each block: a fading tail's states end
    // in zeros.
    for (std::size_t c = 0; c < channels; ++c)
    {
        for (auto* value : { &states[c].low1, &states[c].low2, &states[c].high1, &states[c].high2 })
            juce::dsp::util::snapToZero (*value);
        shelfStates[(size_t) firstChannel + c] = states[c];
    }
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
    // every sample first (vectorised), then the hold picks the ones it takes.
    // The dither's draws keep their order: per sample, each channel's pair in
    // turn.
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

    // The hold's phase runs alike in every channel (the same start, the same
    // steps): where a channel's phase is the first one's, it takes its values
    // at the same samples, found once. crushed[0] is the value held from the
    // last block, crushed[1 + i] sample i's crushed value.
    auto* crushed = crushedScratch.data();
    auto* sharedSources = holdSourceScratch.data();
    auto* ownSources = sharedSources + samples;
    const auto sharedStart = holdPhase[0];
    const auto sharedEnd = findHoldSources (sharedSources, sharedStart, increment, samples);

    for (int c = 0; c < channels; ++c)
    {
        auto* sample = up.getChannelPointer ((size_t) c);
        const auto* channelNoise = noise + c * samples;
        auto* values = crushed + 1;
        // crush() in three loops, each of which vectorises.
        FastMath::tanh (values, sample, drive * saturatorPreGain, saturatorPostGain, samples);
        for (int i = 0; i < samples; ++i)
            values[i] = step * roundHalfAway ((values[i] + channelNoise[i]) / step);
        for (int i = 0; i < samples; ++i)
            values[i] = limitHeld (values[i]);
        crushed[0] = heldSample[(size_t) c];

        const int* takenAt = sharedSources;
        if (holdPhase[(size_t) c] == sharedStart)
        {
            holdPhase[(size_t) c] = sharedEnd;
        }
        else
        {
            holdPhase[(size_t) c] = findHoldSources (ownSources, holdPhase[(size_t) c], increment, samples);
            takenAt = ownSources;
        }

        for (int i = 0; i < samples; ++i)
            sample[i] = crushed[takenAt[i]];
        heldSample[(size_t) c] = sample[samples - 1];
    }
}

float VelourBitcrusher::findHoldSources (int* takenAt, float phase, float increment, int samples) noexcept
{
    int source = 0;
    if (increment < 1.0f && phase <= 1.0f)
    {
        // The phase stays below 2, so its floor at a take is 1: the same
        // subtraction without the round trip through an integer, which would
        // lengthen the loop's chain of waits.
        for (int i = 0; i < samples; ++i)
        {
            phase += increment;
            if (phase >= 1.0f)
            {
                phase -= 1.0f;
                source = i + 1;
            }
            takenAt[i] = source;
        }
        return phase;
    }

    for (int i = 0; i < samples; ++i)
    {
        phase += increment;
        if (phase >= 1.0f)
        {
            // phase is positive here, so truncation is its floor.
            phase -= (float) (int) phase;
            source = i + 1;
        }
        takenAt[i] = source;
    }
    return phase;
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
