#pragma once

#include <cmath>

/** A two-integrator state-variable low-pass in trapezoidal form, with its
    coefficients recomputed for every sample's cutoff. Audio thread. */
struct SvfLowpass
{
    double sampleRate = 44100.0;
    float ic1eq = 0.0f, ic2eq = 0.0f;
    float g = 0.0f, k = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;

    void setCoefficients (float cutoff, float damping) noexcept
    {
        const auto limit = 0.45f * (float) sampleRate;
        cutoff = cutoff < 20.0f ? 20.0f : (cutoff > limit ? limit : cutoff);
        g = (float) std::tan (3.141592653589793 * cutoff / sampleRate);
        k = damping;
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }

    float process (float x) noexcept
    {
        const auto e = x - ic2eq;
        const auto band = a1 * ic1eq + a2 * e;
        const auto low = ic2eq + a2 * ic1eq + a3 * e;
        ic1eq = 2.0f * band - ic1eq;
        ic2eq = 2.0f * low - ic2eq;
        return low;
    }

    void clear() noexcept { ic1eq = ic2eq = 0.0f; }
};
