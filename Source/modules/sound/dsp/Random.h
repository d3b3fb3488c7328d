#pragma once

#include "modules/sound/dsp/Modulator.h"
#include "modules/sound/dsp/Oszillator.h"

#include <juce_core/juce_core.h>

namespace Wirebank
{

/** A held random value (0 up to the volume) that is redrawn once per period of
    its frequency. Time is counted in rendered samples, so an offline render
    steps exactly like live playback. Audio thread, one owner. */
class Random : public Oszillator, public Modulator
{
public:
    Random (double sampleRate, int blockSize);

    void setFrequency (double newFrequency) override { frequency = newFrequency; }
    float process() override;
    void setFine (float) override {}
    float getFine() const override { return 0.0f; }

    /** Clears the held value; the next sample draws a new one. */
    void reset() override;

    /** Always 0: the held value is only reached through process(). */
    float getOutput() override { return 0.0f; }

    void setSampleRate (double newSampleRate) override { sampleRate = newSampleRate; }

private:
    juce::Random random;
    float heldValue = 0.0f;
    double samplesSinceChange = 0.0;
    int blockSize;
};

} // namespace Wirebank
