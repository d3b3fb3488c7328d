#pragma once

#include "modules/sound/dsp/BiquadFilter.h"

/** Second-order low-pass; the cutoff is limited to 0.1 Hz ... half the rate. */
class LowPassFilter : public BiquadFilter
{
public:
    void coefficients (float sampleRate, float cutoff, float q) override;

protected:
    Coefficients design (double sampleRate, double frequency, double q) const override;
};
