/*
 * Renders singly from sin() or in blocks by rotating a sine and cosine pair; both ways advance
 * phase and lastOutput, so they can be mixed freely.
 */
#include "modules/sound/dsp/Sine.h"

#include <cmath>

float Sine::process()
{
    phase += phaseStep;
    lastOutput = (float) (volume * std::sin (phase));
    return lastOutput;
}

void Sine::addBlock (float* output, int numSamples)
{
    if (numSamples <= 0)
        return;

    // (s, c) = (sin, cos) of the running phase, rotated by the step each sample.
    const double stepSin = std::sin (phaseStep);
    const double stepCos = std::cos (phaseStep);
    double s = std::sin (phase);
    double c = std::cos (phase);
    const double gain = volume;
    float sample = lastOutput;

    for (int i = 0; i < numSamples; ++i)
    {
        // Kept apart from s because the next line still needs the old sine.
        const double nextS = s * stepCos + c * stepSin;
        c = c * stepCos - s * stepSin;
        s = nextS;
        sample = (float) (gain * s);
        output[i] += sample;
        // Advanced alongside the rotation, so the next call starts from the right phase.
        phase += phaseStep;
    }

    lastOutput = sample;
}
