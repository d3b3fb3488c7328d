/*
 * Limits the cutoff, designs bilinear-transform biquad coefficients from it and passes them to
 * storeCoefficients().
 */
#include "modules/sound/dsp/LowPassFilter.h"

#include <cmath>

void LowPassFilter::coefficients (float newSampleRate, float newCutoff, float newQ)
{
    cutoff = newCutoff;
    q = newQ;
    sampleRate = newSampleRate;

    double frequency = std::min ((double) newSampleRate / 2.0, (double) newCutoff);
    // A frequency of 0 would make tan() zero and c infinite in design(), so zero and negative
    // cutoffs become 0.1 Hz.
    if (! (frequency > 0.0))
        frequency = 0.1;

    storeCoefficients (design (newSampleRate, frequency, effectiveQ (newQ)));
}

BiquadFilter::Coefficients LowPassFilter::design (double rate, double frequency, double resonance) const
{
    const double c = 1.0 / std::tan (juce::MathConstants<double>::pi * frequency / rate);
    const double norm = 1.0 / (1.0 + c / resonance + c * c);
    return { norm, 2.0 * norm, norm, 2.0 * (1.0 - c * c) * norm, (1.0 - c / resonance + c * c) * norm };
}
