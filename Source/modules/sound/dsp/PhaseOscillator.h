#pragma once

#include "modules/sound/dsp/Modulator.h"
#include "modules/sound/dsp/Oszillator.h"

/** What the sine and the pulse share: a phase (in radians, never wrapped) that
    advances by 2 pi (frequency + fine) / rate per sample. */
class PhaseOscillator : public Oszillator, public Modulator
{
public:
    explicit PhaseOscillator (double sampleRate);

    void setFrequency (double newFrequency) override;
    void setFine (float newFine) override;
    float getFine() const override { return fine; }
    void reset() override { phase = 0.0; }

protected:
    float fine = 0.0f;
    double phaseStep;
    double phase = 0.0;
};
