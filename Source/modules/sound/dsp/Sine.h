#pragma once

#include "modules/sound/dsp/PhaseOscillator.h"

/** Sine oscillator: volume x sin(phase). Audio thread, one owner. */
class Sine : public PhaseOscillator
{
public:
    explicit Sine (double rate) : PhaseOscillator (rate) {}

    float process() override;
    float getOutput() override { return lastOutput; }

    /** Block form: a rotating phasor resynchronised from the phase at every call,
        so it matches process() to double precision at a fraction of the cost. */
    void addBlock (float* output, int numSamples) override;

private:
    float lastOutput = 0.0f;
};
