#pragma once

#include "modules/sound/dsp/PhaseOscillator.h"

/** Square wave of 50 % duty: the sign of sin(phase) (+1 at an exact zero) times
    the volume. Audio thread, one owner. */
class Pulse : public PhaseOscillator
{
public:
    explicit Pulse (double rate) : PhaseOscillator (rate) {}

    float process() override;

    /** The level, +1 or -1, without the volume. */
    float getOutput() override { return (float) level; }

private:
    double level = 0.0;
};
