/*
 * Synthesizes the hit sample by sample. trigger turns the settings into filter coefficients, decay
 * factors and phase steps; renderStereo then takes each frame through partials and noise,
 * high-pass, shimmer band, envelope and tanh, tone tilt and width. prepare must come before
 * trigger, because the coefficients are computed from the sample rate at the trigger. The active
 * flag links the two: trigger sets it, and renderStereo clears it when the envelopes have died
 * away.
 */
#include "HiHatVoice.h"

#include "DrumEnvelope.h"

#include <cmath>

namespace
{
    constexpr float partialSpread[6] { 0.0f, 0.342f, 0.6688f, 1.0f, 1.5028f, 2.03f };
}

// alphaDivisor is twice the Q, so 1.4142 gives Q 0.7071, the Butterworth response without a
// resonant peak. Dividing by a0 here lets process do without a division.
void HiHatVoice::Biquad::setHighPass (float frequency, float sampleRate, float alphaDivisor) noexcept
{
    const auto w = juce::MathConstants<float>::twoPi * frequency / sampleRate;
    const auto cosW = std::cos (w), alpha = std::sin (w) / alphaDivisor, a0 = 1.0f + alpha;
    b0 = (1.0f + cosW) / 2.0f / a0;
    b1 = -(1.0f + cosW) / a0;
    b2 = b0;
    a1 = -2.0f * cosW / a0;
    a2 = (1.0f - alpha) / a0;
}

// The gain is 1 at the centre frequency whatever the Q, so a higher Q narrows the band without
// raising its peak.
void HiHatVoice::Biquad::setBandPass (float frequency, float sampleRate, float alphaDivisor) noexcept
{
    const auto w = juce::MathConstants<float>::twoPi * frequency / sampleRate;
    const auto cosW = std::cos (w), alpha = std::sin (w) / alphaDivisor, a0 = 1.0f + alpha;
    b0 = alpha / a0;
    b1 = 0.0f;
    b2 = -alpha / a0;
    a1 = -2.0f * cosW / a0;
    a2 = (1.0f - alpha) / a0;
}

HiHatVoice::HiHatVoice()
{
    rng.setSeedRandomly();
}

void HiHatVoice::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void HiHatVoice::reset() noexcept
{
    active = false;
    envShort = envLong = clickEnv = 0.0f;
    for (int k = 0; k < 6; ++k)
        phaseL[k] = phaseR[k] = 0.0f;
    for (auto* filter : { &hpL, &hpR, &bandL, &bandR, &colorBand, &clickBand })
        filter->clearState();
    toneLowL = toneLowR = 0.0f;
}

void HiHatVoice::trigger (const Params& newParams, float newVelocity) noexcept
{
    params = newParams;
    // A velocity of 0 still sounds, at 0.05.
    velocity = juce::jlimit (0.05f, 1.0f, newVelocity);
    envShort = envLong = clickEnv = 1.0f;

    for (int k = 0; k < 6; ++k)
    {
        // Random start phases keep the six squares from all starting at +1 and make each hit
        // differ a little.
        phaseL[k] = rng.nextFloat();
        phaseR[k] = rng.nextFloat();
    }

    const auto fs = (float) sampleRate;
    const auto ceiling = 0.45f * fs;

    const auto highPass = juce::jmin (params.hpCut < 300.0f ? 300.0f : params.hpCut, ceiling);
    hpL.setHighPass (highPass, fs, 1.4142f);
    hpR.setHighPass (highPass, fs, 1.4142f);

    // Both the right shimmer band and the fixed click band stay below half the
    // rate: at low sample rates they would otherwise reach it and turn unstable.
    const auto bandLeft = juce::jmin (params.bpCut < 1000.0f ? 1000.0f : params.bpCut, ceiling);
    const auto qLeft = juce::jlimit (0.5f, 12.0f, params.shimmerQ);
    // At shimmerQ 4 the left Q is 4 and the right 3.2; at 0.5 the right one is held at 0.6.
    const auto qRight = juce::jmax (0.8f * qLeft, 0.6f);
    bandL.setBandPass (bandLeft, fs, 2.0f * juce::jmax (qLeft, 0.001f));
    bandR.setBandPass (juce::jmin (bandLeft * 1.18f, ceiling), fs, 2.0f * juce::jmax (qRight, 0.001f));

    colorBand.setBandPass (juce::jmin (params.color < 200.0f ? 200.0f : params.color, ceiling), fs, 2.8f);
    clickBand.setBandPass (juce::jmin (8500.0f, ceiling), fs, 2.0f);

    envShortCoef = drumDecayFactor (params.decay, fs, 0.5f);
    // Hold stretches the long decay up to eightfold: 90 ms becomes 720 ms at hold 1. At hold 0
    // both factors are equal, so the unheard long envelope does not keep the voice active any
    // longer.
    envLongCoef = drumDecayFactor (params.decay * (1.0f + 7.0f * params.hold), fs, 0.5f);
    clickCoef = drumDecayFactor (3.0f, fs, 0.5f);
    toneCoef = std::exp (-juce::MathConstants<float>::twoPi * 1500.0f / fs);

    // The partials' steps are fixed for the hit, so a sample costs no division.
    const auto spread = juce::jlimit (0.0f, 1.0f, params.harmonics);
    for (int k = 0; k < 6; ++k)
    {
        const auto frequency = juce::jlimit (10.0f, ceiling, params.tune * (1.0f + partialSpread[k] * spread));
        // At tune 800 and width 0.55 the lowest partial runs at 794.72 Hz left and 805.28 Hz
        // right. The ceiling keeps the steps below 0.5, so one subtraction is enough to wrap a
        // phase.
        incrementL[k] = frequency * (1.0f - 0.012f * params.width) / fs;
        incrementR[k] = frequency * (1.0f + 0.012f * params.width) / fs;
    }

    // The filter and tone states carry on: a retrigger continues from them.
    active = true;
}

void HiHatVoice::renderStereo (float& left, float& right) noexcept
{
    if (! active)
    {
        left = right = 0.0f;
        return;
    }

    float sumSquaresL = 0.0f, sumSquaresR = 0.0f;
    for (int k = 0; k < 6; ++k)
    {
        phaseL[k] += incrementL[k];
        if (phaseL[k] >= 1.0f)
            phaseL[k] -= 1.0f;
        phaseR[k] += incrementR[k];
        if (phaseR[k] >= 1.0f)
            phaseR[k] -= 1.0f;
        // These add up square waves of +1 and -1, not squared values.
        sumSquaresL += phaseL[k] < 0.5f ? 1.0f : -1.0f;
        sumSquaresR += phaseR[k] < 0.5f ? 1.0f : -1.0f;
    }
    const auto metalL = sumSquaresL * params.metal / 6.0f;
    const auto metalR = sumSquaresR * params.metal / 6.0f;

    // Each frame draws noise three times in this order; changing the order or the number changes
    // what a fixed seed renders.
    const auto airL = colorBand.process (nextNoise());
    const auto airR = colorBand.process (nextNoise());
    const auto click = clickBand.process (nextNoise()) * clickEnv * 0.55f;

    const auto sumL = metalL + airL * params.noise * 0.85f + click;
    const auto sumR = metalR + airR * params.noise * 0.85f + 0.97f * click;

    const auto hiL = hpL.process (sumL), hiR = hpR.process (sumR);
    const auto bandOutL = bandL.process (hiL), bandOutR = bandR.process (hiR);

    const auto shimmerRatio = params.shimmerQ / 12.0f;
    const auto shimmerMix = shimmerRatio < 0.0f ? 0.4f : 0.4f + 0.4f * juce::jmin (shimmerRatio, 1.0f);
    const auto preL = 0.78f * hiL + shimmerMix * bandOutL;
    const auto preR = 0.78f * hiR + shimmerMix * bandOutR;

    const auto hold = juce::jlimit (0.0f, 1.0f, params.hold);
    const auto amp = envShort * (1.0f - hold) + envLong * hold;

    const auto driveGain = 1.0f + 4.5f * params.drive, makeUp = 1.0f + 0.35f * params.drive;
    // The envelope sits inside tanh, so the saturation eases off as the hit fades. At drive 1 the
    // gain is 5.5 and the make-up 1.35.
    const auto satL = makeUp * std::tanh (driveGain * amp * preL);
    const auto satR = makeUp * std::tanh (driveGain * amp * preR);

    toneLowL = toneCoef * toneLowL + (1.0f - toneCoef) * satL;
    toneLowR = toneCoef * toneLowR + (1.0f - toneCoef) * satR;
    // The signal is treated as a low part and a remainder: tone 1 scales them by 0.6 and 1.7, tone
    // -1 by 1.4 and 0.3, and tone 0 changes nothing.
    const auto tiltL = satL + 0.7f * params.tone * (satL - toneLowL) - 0.4f * params.tone * toneLowL;
    const auto tiltR = satR + 0.7f * params.tone * (satR - toneLowR) - 0.4f * params.tone * toneLowR;

    const auto mid = (tiltL + tiltR) / 2.0f, side = (tiltL - tiltR) / 2.0f;
    // The side signal is scaled by 0.3 to 2, so width 0 narrows the image but does not make it
    // mono.
    const auto widthFactor = 0.3f + 1.7f * params.width;
    const auto gain = velocity * params.outputGain;
    left = gain * (mid + widthFactor * side);
    right = gain * (mid - widthFactor * side);

    envShort *= envShortCoef;
    envLong *= envLongCoef;
    clickEnv *= clickCoef;

    if (envShort < 0.00001f && envLong < 0.00001f && clickEnv < 0.00001f)
        active = false;
}
