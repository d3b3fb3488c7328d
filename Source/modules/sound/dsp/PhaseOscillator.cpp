/*
 * Both setters recompute the whole step and leave phase alone, so a pitch change bends the
 * waveform without a jump.
 */
#include "modules/sound/dsp/PhaseOscillator.h"

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
}

PhaseOscillator::PhaseOscillator (double sampleRateToUse)
    : Oszillator (sampleRateToUse),
      phaseStep (twoPi * 440.0 / sampleRateToUse)
{
}

// Oszillator::setSampleRate() also calls this, which brings a new rate into the step.
void PhaseOscillator::setFrequency (double newFrequency)
{
    frequency = newFrequency;
    phaseStep = twoPi * (newFrequency + fine) / sampleRate;
}

void PhaseOscillator::setFine (float newFine)
{
    fine = newFine;
    phaseStep = twoPi * (newFine + frequency) / sampleRate;
}
