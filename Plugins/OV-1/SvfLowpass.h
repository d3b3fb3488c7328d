#pragma once

#include <cmath>

/** A two-integrator state-variable low-pass in trapezoidal form, with its
    coefficients recomputed for every sample's cutoff. Audio thread. */
struct SvfLowpass
{
    struct Coefficients
    {
        float g = 0.0f, k = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    };

    double sampleRate = 44100.0;
    float ic1eq = 0.0f, ic2eq = 0.0f;
    Coefficients coefficients;

    /** The coefficients for a cutoff (limited to 20 Hz .. 0.45 times the rate) and a damping. */
    static Coefficients coefficientsFor (float cutoff, float damping, double sampleRate) noexcept
    {
        const auto limit = 0.45f * (float) sampleRate;
        cutoff = cutoff < 20.0f ? 20.0f : (cutoff > limit ? limit : cutoff);
        Coefficients c;
        c.g = (float) tanOfSmallAngle (3.141592653589793 * cutoff / sampleRate);
        c.k = damping;
        c.a1 = 1.0f / (1.0f + c.g * (c.g + c.k));
        c.a2 = c.g * c.a1;
        c.a3 = c.g * c.a2;
        return c;
    }

    void setCoefficients (float cutoff, float damping) noexcept
    {
        coefficients = coefficientsFor (cutoff, damping, sampleRate);
    }

    float process (float x) noexcept
    {
        const auto e = x - ic2eq;
        const auto band = coefficients.a1 * ic1eq + coefficients.a2 * e;
        const auto low = ic2eq + coefficients.a2 * ic1eq + coefficients.a3 * e;
        ic1eq = 2.0f * band - ic1eq;
        ic2eq = 2.0f * low - ic2eq;
        return low;
    }

    void clear() noexcept { ic1eq = ic2eq = 0.0f; }

    /** tan x for 0 <= x <= 0.45 pi (a cutoff up to 0.45 times the rate) from
        the sine and cosine series, to about 1e-10: what std::tan gives once
        rounded to float, in a fraction of its time, since every sample of
        every voice needs two. */
    static double tanOfSmallAngle (double x) noexcept
    {
        const auto x2 = x * x;
        const auto sine = x * (1.0 + x2 * (-1.0 / 6.0 + x2 * (1.0 / 120.0 + x2 * (-1.0 / 5040.0 + x2 * (1.0 / 362880.0
                          + x2 * (-1.0 / 39916800.0 + x2 * (1.0 / 6227020800.0)))))));
        const auto cosine = 1.0 + x2 * (-1.0 / 2.0 + x2 * (1.0 / 24.0 + x2 * (-1.0 / 720.0 + x2 * (1.0 / 40320.0
                            + x2 * (-1.0 / 3628800.0 + x2 * (1.0 / 479001600.0 + x2 * (-1.0 / 87178291200.0)))))));
        return sine / cosine;
    }
};
