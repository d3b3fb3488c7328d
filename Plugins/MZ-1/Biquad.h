#pragma once

#include <cmath>

/** A second-order section (transposed direct form II) whose coefficients are
    set in place, so a new design never allocates: MZ-1's input high cut and
    output low cut, designed like JUCE's Butterworth low- and high-pass.
    The audio thread owns it. */
class Biquad
{
public:
    void makeLowPass (double sampleRate, double frequency) noexcept
    {
        const auto n = 1.0 / std::tan (pi * frequency / sampleRate);
        const auto c = 1.0 / (1.0 + sqrt2 * n + n * n);
        set (c, 2.0 * c, c, 2.0 * c * (1.0 - n * n), c * (1.0 - sqrt2 * n + n * n));
    }

    void makeHighPass (double sampleRate, double frequency) noexcept
    {
        const auto n = std::tan (pi * frequency / sampleRate);
        const auto c = 1.0 / (1.0 + sqrt2 * n + n * n);
        set (c, -2.0 * c, c, 2.0 * c * (n * n - 1.0), c * (1.0 - sqrt2 * n + n * n));
    }

    float process (float input) noexcept
    {
        const auto output = b0 * input + state1;
        state1 = b1 * input - a1 * output + state2;
        state2 = b2 * input - a2 * output;
        return output;
    }

    void reset() noexcept { state1 = state2 = 0.0f; }

private:
    static constexpr double pi = 3.14159265358979323846;
    static constexpr double sqrt2 = 1.41421356237309504880;

    void set (double newB0, double newB1, double newB2, double newA1, double newA2) noexcept
    {
        b0 = (float) newB0;
        b1 = (float) newB1;
        b2 = (float) newB2;
        a1 = (float) newA1;
        a2 = (float) newA2;
    }

    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float state1 = 0.0f, state2 = 0.0f;
};
