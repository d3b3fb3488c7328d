#pragma once

#include <cmath>

/** Call-free, branch-free stand-ins for library functions on the plug-ins'
    audio paths, so loops over them vectorise. Each stays within a few float
    steps of the library function over the whole range it is used on; the
    kit's tests pin the bounds. Any thread. */
namespace FastMath
{
    /** tanh (x) for |x| <= tanhLimit, where a rational fit holds it within
        5e-7; beyond the limit tanh rounds to +-1 in float. */
    constexpr float tanhLimit = 7.90531110763549805f;

    inline float tanhWithinLimit (float x) noexcept
    {
        const auto x2 = x * x;
        auto p = -2.76076847742355e-16f;
        p = p * x2 + 2.00018790482477e-13f;
        p = p * x2 - 8.60467152213735e-11f;
        p = p * x2 + 5.12229709037114e-08f;
        p = p * x2 + 1.48572235717979e-05f;
        p = p * x2 + 6.37261928875436e-04f;
        p = p * x2 + 4.89352455891786e-03f;
        auto q = 1.19825839466702e-06f;
        q = q * x2 + 1.18534705686654e-04f;
        q = q * x2 + 2.26843463243900e-03f;
        q = q * x2 + 4.89352518554385e-03f;
        return x * p / q;
    }

    inline float limitForTanh (float x) noexcept
    {
        x = x < tanhLimit ? x : tanhLimit;
        return x > -tanhLimit ? x : -tanhLimit;
    }

    /** tanh (x) within 5e-7 for every float x; |result| <= 1. */
    inline float tanh (float x) noexcept
    {
        return tanhWithinLimit (limitForTanh (x));
    }

    /** destination[i] = tanh (gain * source[i]) * outputGain, within 5e-7 *
        outputGain; destination may be source. The limit and the fit run as
        two loops: in one, the compiler turns the limit into branches and
        neither vectorises. */
    inline void tanh (float* destination, const float* source, float gain, float outputGain, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            destination[i] = limitForTanh (gain * source[i]);
        for (int i = 0; i < numSamples; ++i)
            destination[i] = tanhWithinLimit (destination[i]) * outputGain;
    }

    /** sin (2 pi turns) within 2e-7 for turns in [-2, 2]: a phase in cycles,
        as an LFO keeps it. */
    inline float sinTurns (float turns) noexcept
    {
        // Down to x in [-0.5, 0.5] cycles; sin (2 pi x) has the sign of x and
        // the value at |x| folded onto [0, 0.25], where the odd series to x^11
        // holds. Abs, copysign and one select of computed values: no branch.
        const auto x = turns - (float) (int) (turns + std::copysign (0.5f, turns));
        const auto magnitude = std::abs (x);
        const auto mirrored = 0.5f - magnitude;
        const auto folded = magnitude < mirrored ? magnitude : mirrored;
        const auto radians = folded * 6.28318530717958648f;
        const auto r2 = radians * radians;
        auto s = -2.5052108e-08f;
        s = s * r2 + 2.7557319e-06f;
        s = s * r2 - 1.9841270e-04f;
        s = s * r2 + 8.3333333e-03f;
        s = s * r2 - 1.6666667e-01f;
        return std::copysign (radians + radians * r2 * s, x);
    }

    /** cos (2 pi turns) within 1e-6 for turns in [-2, 2] (the quarter cycle
        added to the phase rounds). */
    inline float cosTurns (float turns) noexcept
    {
        return sinTurns (turns + 0.25f);
    }
}
