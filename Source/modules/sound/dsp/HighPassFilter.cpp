/*
 * Turns cutoff and Q into bilinear-transform biquad coefficients and passes them to
 * storeCoefficients().
 */
#include "modules/sound/dsp/HighPassFilter.h"

#include <cmath>

void HighPassFilter::coefficients (float newSampleRate, float newCutoff, float newQ)
{
    cutoff = newCutoff / 10.0f;
    q = newQ;
    sampleRate = newSampleRate;

    // The limit to half the rate comes before the division: at 44100 Hz a cutoff of 30000 becomes
    // 22050, then 2205 Hz.
    double frequency = newCutoff >= newSampleRate / 2.0f ? newSampleRate / 2.0 : (double) newCutoff;
    frequency /= 10.0;
    storeCoefficients (design (newSampleRate, frequency, effectiveQ (newQ)));
}

BiquadFilter::Coefficients HighPassFilter::design (double rate, double frequency, double resonance) const
{
    const double k = std::tan (juce::MathConstants<double>::pi * frequency / rate);
    const double norm = 1.0 / (1.0 + k / resonance + k * k);
    return { norm, -2.0 * norm, norm, 2.0 * (k * k - 1.0) * norm, (1.0 - k / resonance + k * k) * norm };
}
