#pragma once

#include "modules/sound/dsp/Modulator.h"
#include "modules/sound/dsp/Oszillator.h"

#include <cmath>

/** Band-limited sawtooth made by integrating sinc pulses with a leak. The position
    runs back and forth between 0 and the half period, so one cycle takes
    rate / (f + fine) samples; at the upper turning point a synced slave is reset
    (hard sync). Audio thread, one owner. */
class Sawtooth final : public Oszillator, public Modulator
{
public:
    explicit Sawtooth (double sampleRate);

    void setFrequency (double newFrequency) override;
    float process() override { return step() * volume; }
    void setFine (float newFine) override;
    float getFine() const override { return fine; }
    void reset() override
    {
        position = 0.0f;
        sineValid = false;
    }

    /** The leaky sum without the volume. */
    float getOutput() override { return output; }

    void addBlock (float* destination, int numSamples) override;

private:
    void updatePeriod (double effectiveFrequency);

    inline float step() noexcept
    {
        position += direction;

        // sin(pi x position) flips its sign with every whole step; a turn at 0
        // keeps it; a turn at the (fractional) half period needs a new sine.
        bool freshSine = ! sineValid;

        if (position < 0.0f)
        {
            position = -position;
            direction = -direction;
            sincNumerator = -sincNumerator;
        }
        else if (position > halfPeriod)
        {
            position = 2.0f * halfPeriod - position;
            direction = -direction;
            freshSine = true;

            if (slave != nullptr && sync)
                slave->reset();
        }

        sincNumerator = -sincNumerator;

        sincArgument = (float) (position * 3.141592653589793);
        if (sincArgument < 0.00001f)
        {
            sincArgument = 0.00001f;
            freshSine = true;
        }

        if (freshSine)
        {
            // From the fractional part, so the sine is exact where it matters: near
            // position 0, where the sinc peaks and the division is by a small number.
            const float whole = std::floor (position);
            const float fraction = position - whole;
            const float sine = std::sin ((float) (fraction * 3.141592653589793));
            sincNumerator = sincArgument > 0.00001f ? (std::fmod (whole, 2.0f) != 0.0f ? -sine : sine)
                                                    : std::sin (sincArgument);
            sineValid = sincArgument > 0.00001f;
        }

        output = leak * output + dcOffset + sincNumerator / sincArgument;

        // A sum that overshoots 1 (right after a sinc peak at a low half period)
        // repeats the last accepted sample instead.
        if (output > 1.0f)
            output = lastAcceptedOutput;
        else
            lastAcceptedOutput = output;

        return output;
    }

    float fine = 0.0f;
    float position = 0.0f;
    float direction = 1.0f;
    float halfPeriod;
    float sincArgument = 0.0f;
    float leak = 0.995f;
    float dcOffset;
    float output = 0.0f;
    float lastAcceptedOutput = 0.0f;

    // sin(sincArgument), carried from sample to sample while sineValid.
    float sincNumerator = 0.0f;
    bool sineValid = false;
};
