#pragma once

#include <cmath>

/** Successive values of sin (x0 + k d) (or cos) without a call per value:
    f (x + d) = 2 cos d f (x) - f (x - d), in double precision. Started from
    exact values, it stays within about 1e-9 of the functions over thousands
    of steps, so an oscillator that restarts it at each block from its phase
    sounds as if it called sin every sample. Any thread; no state beyond the
    three numbers. */
struct SineRecurrence
{
    double now = 0.0, before = 0.0, twiceCosStep = 2.0;

    static SineRecurrence sine (double angle, double step) noexcept
    {
        return { std::sin (angle), std::sin (angle - step), 2.0 * std::cos (step) };
    }

    static SineRecurrence cosine (double angle, double step) noexcept
    {
        return { std::cos (angle), std::cos (angle - step), 2.0 * std::cos (step) };
    }

    /** The current value; moves on by one step. */
    double next() noexcept
    {
        const auto value = now;
        now = twiceCosStep * now - before;
        before = value;
        return value;
    }
};
