#pragma once

#include "modules/sound/dsp/BiquadFilter.h"

/** Second-order high-pass. Its corner is a tenth of the cutoff it is given (at
    most a twentieth of the rate): stored patches rely on this scale. */
class HighPassFilter : public BiquadFilter
{
public:
    void coefficients (float sampleRate, float cutoff, float q) override;

protected:
    Coefficients design (double sampleRate, double frequency, double q) const override;
};
