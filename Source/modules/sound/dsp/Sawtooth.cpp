/*
 * Keeps halfPeriod and dcOffset matched to frequency plus fine, and renders blocks by calling
 * step() directly.
 */
#include "modules/sound/dsp/Sawtooth.h"

Sawtooth::Sawtooth (double sampleRateToUse)
    : Oszillator (sampleRateToUse)
{
    updatePeriod (440.0);
}

void Sawtooth::updatePeriod (double effectiveFrequency)
{
    halfPeriod = (float) (0.5 * sampleRate / effectiveFrequency);
    // Over one half period the offsets add up to -0.498. At 44100 Hz and 441 Hz, halfPeriod is 50
    // and each sample gets -0.00996.
    dcOffset = -0.498f / halfPeriod;
}

void Sawtooth::setFrequency (double newFrequency)
{
    frequency = newFrequency;
    updatePeriod (newFrequency + fine);
}

void Sawtooth::setFine (float newFine)
{
    fine = newFine;
    updatePeriod (frequency + newFine);
}

void Sawtooth::addBlock (float* destination, int numSamples)
{
    const float gain = volume;

    for (int i = 0; i < numSamples; ++i)
        destination[i] += step() * gain;
}
