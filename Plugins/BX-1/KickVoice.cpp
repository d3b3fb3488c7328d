/*
 * Synthesizes the kick sample by sample. trigger() restarts the envelopes and derives their
 * per-sample decay factors from the settings and sample rate; renderSample() mixes the sources,
 * shapes the sum and then decays the envelopes. Settings changed during a hit do not update those
 * factors until the next trigger.
 */
#include "KickVoice.h"

#include "DrumEnvelope.h"

#include <cmath>

KickVoice::KickVoice()
{
    random.setSeedRandomly();
}

void KickVoice::reset() noexcept
{
    active = false;
    bodyEnv = pitchEnv = clickEnv = punchEnv = 0.0f;
    bodyPhase = subPhase = 0.0f;
    clickLpState = toneLpState = 0.0f;
}

void KickVoice::trigger (const Params& newParams, float newVelocity) noexcept
{
    params = newParams;
    velocity = juce::jlimit (0.0f, 1.0f, newVelocity);
    bodyEnv = pitchEnv = clickEnv = punchEnv = 1.0f;
    bodyPhase = subPhase = 0.0f;
    clickLpState = toneLpState = 0.0f;

    const auto sr = (float) sampleRate;
    bodyCoef = drumDecayFactor (params.bodyDecay, sr);
    pitchCoef = drumDecayFactor (params.pitchTime, sr);
    clickCoef = drumDecayFactor (params.clickDecay, sr);
    // Falls to a thousandth in 10 ms, which is 441 samples at 44.1 kHz.
    punchCoef = std::exp (-6.9077554f / (0.010f * sr));

    const auto cutoff = params.clickTone < 200.0f ? 200.0f : juce::jmin (params.clickTone, 0.45f * sr);
    clickLpCoef = std::exp (-juce::MathConstants<float>::twoPi * cutoff / sr);
    // 4398.23 is 2 pi times 700 Hz, the tilt's corner.
    toneLpCoef = std::exp (-4398.23f / sr);
    active = true;
}

float KickVoice::renderSample() noexcept
{
    if (! active)
        return 0.0f;

    const auto sr = (float) sampleRate;
    // With 50 Hz and 36 semitones the sweep starts at 50 * 2^3 = 400 Hz and falls to 50 Hz.
    auto frequency = params.tune * std::exp2 (params.pitchAmt / 12.0f * pitchEnv);
    frequency = frequency < 5.0f ? 5.0f : juce::jmin (frequency, 0.45f * sr);

    bodyPhase += frequency / sr;
    // One subtraction is enough, as the frequency limit keeps a step at or below 0.45.
    if (bodyPhase >= 1.0f)
        bodyPhase -= 1.0f;

    const auto sine = std::sin (juce::MathConstants<float>::twoPi * bodyPhase);
    const auto q = 4.0f * bodyPhase;
    // Phases 0.25, 0.5 and 0.75 give 1, 0 and -1, in step with the sine, so blending does not
    // cancel.
    const auto triangle = q < 1.0f ? q : (q < 3.0f ? 2.0f - q : q - 4.0f);
    const auto body = sine * (1.0f - params.bodyShape) + triangle * params.bodyShape;

    subPhase += params.tune * 0.5f / sr;
    if (subPhase >= 1.0f)
        subPhase -= 1.0f;
    const auto sub = std::sin (juce::MathConstants<float>::twoPi * subPhase) * params.subLevel;

    const auto noise = 2.0f * random.nextFloat() - 1.0f;
    clickLpState = clickLpState * clickLpCoef + noise * (1.0f - clickLpCoef);

    auto mix = (body + sub) * bodyEnv + params.clickLevel * (clickLpState * clickEnv) * 1.4f;
    mix *= 1.0f + 1.6f * params.punch * punchEnv;

    const auto driven = (1.0f + 0.6f * params.drive) * std::tanh ((1.0f + 5.0f * params.drive) * mix);

    toneLpState = toneLpState * toneLpCoef + (1.0f - toneLpCoef) * driven;
    const auto low = toneLpState, high = driven - low;
    // Tone 0 leaves the signal unchanged; tone 1 scales the lows by 1.7 and the highs by 0.3.
    const auto out = driven + 0.7f * params.tone * low - 0.7f * params.tone * high;
    const auto result = velocity * params.gain * out;

    bodyEnv *= bodyCoef;
    pitchEnv *= pitchCoef;
    clickEnv *= clickCoef;
    punchEnv *= punchCoef;
    // Pitch and punch are not checked because they make no sound of their own.
    if (bodyEnv < 1.0e-5f && clickEnv < 1.0e-5f)
        active = false;

    return result;
}

void KickVoice::renderShot (float* out, int numSamples, const Params& shotParams, float newVelocity) noexcept
{
    // The noise generator is not reseeded, so repeated shots differ in their click.
    reset();
    trigger (shotParams, newVelocity);
    for (int i = 0; i < numSamples; ++i)
        out[i] = renderSample();
}
