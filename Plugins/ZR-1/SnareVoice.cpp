/*
 * Synthesises a snare hit from a pitched two-sine body, band-passed noise for the wires and a
 * short high-passed snap. trigger() copies the settings and works out all coefficients, so
 * sampleRate must be set before it; renderSample() then mixes, drives and tone-shapes one sample
 * per call until the envelopes die away.
 */
#include "SnareVoice.h"

#include "DrumEnvelope.h"

#include <cmath>

SnareVoice::SnareVoice()
{
    random.setSeedRandomly();
}

// Silences the voice but keeps params and coefficients; trigger() sets those afresh.
void SnareVoice::reset() noexcept
{
    active = false;
    bodyEnv = pitchEnv = noiseEnv = snapEnv = 0.0f;
    phase1 = phase2 = 0.0f;
    x1 = x2 = y1 = y2 = 0.0f;
    snapLpState = toneLpState = 0.0f;
}

void SnareVoice::trigger (const Params& newParams, float newVelocity) noexcept
{
    // The hit plays from this copy, so later edits to the caller's settings wait for the next
    // trigger.
    params = newParams;
    velocity = newVelocity;
    bodyEnv = pitchEnv = noiseEnv = snapEnv = 1.0f;
    phase1 = phase2 = 0.0f;
    x1 = x2 = y1 = y2 = 0.0f;
    snapLpState = toneLpState = 0.0f;

    const auto sr = (float) sampleRate;
    bodyCoef = drumDecayFactor (params.bodyDecay, sr);
    pitchCoef = drumDecayFactor (params.pitchTime, sr);
    noiseCoef = drumDecayFactor (params.noiseDecay, sr);
    // The snap falls to 0.001 of its level in 5 ms, whatever the settings.
    snapCoef = std::exp (-6.9077554f / (0.005f * sr));

    // A band-pass with a gain of 1 at its centre. The centre stays between 200 Hz and 0.45 of the
    // rate, below the half-rate limit.
    const auto centre = params.noiseColor < 200.0f ? 200.0f : juce::jmin (params.noiseColor, 0.45f * sr);
    const auto q = juce::jlimit (0.4f, 12.0f, params.buzzQ);
    const auto w = juce::MathConstants<float>::twoPi * centre / sr;
    const auto alpha = std::sin (w) / (2.0f * juce::jmax (q, 0.001f));
    const auto a0 = 1.0f + alpha;
    b0 = alpha / a0;
    b1 = 0.0f;
    b2 = -alpha / a0;
    a1 = -2.0f * std::cos (w) / a0;
    a2 = (1.0f - alpha) / a0;

    snapLpCoef = std::exp (-28274.334f / sr);
    toneLpCoef = std::exp (-4398.23f / sr);

    // The narrower the band, the louder the wires.
    wiresScale = (1.0f + std::sqrt (juce::jmax (params.buzzQ, 0.4f))) * 0.9f;
    active = true;
}

float SnareVoice::renderSample() noexcept
{
    if (! active)
        return 0.0f;

    const auto sr = (float) sampleRate;
    auto frequency = params.tune * std::exp2 (params.pitchAmt / 12.0f * pitchEnv);
    // The upper limit also keeps both phase steps below 1 (the second reaches 0.72 at most), so
    // one subtraction is enough to wrap.
    frequency = frequency < 20.0f ? 20.0f : juce::jmin (frequency, 0.45f * sr);

    phase1 += frequency / sr;
    if (phase1 >= 1.0f)
        phase1 -= 1.0f;
    phase2 += 1.5874f * frequency / sr;
    if (phase2 >= 1.0f)
        phase2 -= 1.0f;

    const auto body = std::sin (juce::MathConstants<float>::twoPi * phase1)
                    + 0.55f * std::sin (juce::MathConstants<float>::twoPi * phase2);

    const auto wiresNoise = 2.0f * random.nextFloat() - 1.0f;
    const auto wires = b0 * wiresNoise + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1; x1 = wiresNoise; y2 = y1; y1 = wires;

    const auto snapNoise = 2.0f * random.nextFloat() - 1.0f;
    snapLpState = snapLpCoef * snapLpState + (1.0f - snapLpCoef) * snapNoise;
    const auto snap = snapNoise - snapLpState;

    const auto mix = bodyEnv * params.bodyLevel * body
                   + params.noiseLevel * noiseEnv * wires * wiresScale
                   + params.snapLevel * snapEnv * snap * 1.2f;

    // Drive 0 leaves tanh (mix); drive 1 gives 1.4 tanh (6 mix), so output stays within 1.4.
    const auto driven = (1.0f + 0.4f * params.drive) * std::tanh ((1.0f + 5.0f * params.drive) * mix);

    toneLpState = toneLpCoef * toneLpState + (1.0f - toneLpCoef) * driven;
    const auto low = toneLpState, high = driven - low;
    // Tilts the balance: tone 1 gives 1.7 low and 0.3 high, and 0 changes nothing.
    const auto out = driven + 0.7f * params.tone * low - 0.7f * params.tone * high;
    const auto result = velocity * params.gain * out;

    bodyEnv *= bodyCoef;
    pitchEnv *= pitchCoef;
    noiseEnv *= noiseCoef;
    snapEnv *= snapCoef;
    // pitchEnv is left out because it bends the body but makes no sound itself.
    if (bodyEnv < 1.0e-5f && noiseEnv < 1.0e-5f && snapEnv < 1.0e-5f)
        active = false;

    return result;
}
