#pragma once

#include "modules/sound/dsp/Modulator.h"
#include "modules/sound/dsp/Oszillator.h"

#include <juce_core/juce_core.h>

/** White noise in -0.125 ... 0.125 times the volume, from its own randomly seeded
    generator; frequency and fine have no effect. Audio thread, one owner. */
class WhiteNoise : public Oszillator, public Modulator
{
public:
    explicit WhiteNoise (double sampleRate);

    float process() override;
    void setFine (float newFine) override { fine = newFine; }
    float getFine() const override { return fine; }
    void reset() override {}

    /** Draws a new sample: two calls give two different values. */
    float getOutput() override { return process(); }

private:
    float fine = 0.0f;
    juce::Random random;
};
