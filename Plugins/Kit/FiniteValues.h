#pragma once

#include "NumberText.h"

#include <juce_core/juce_core.h>

#include <cmath>

/** Numbers from outside (a state, a preset, a kit, a pattern) and numbers
    that become an index or a length in DSP: limited to a range, with a
    fallback for NaN and the infinities, which no comparison can limit.
    Any thread, allocation-free. */
namespace FiniteValues
{
    /** value within [low, high]; fallback when value is not finite. */
    template <typename Number>
    Number limited (Number value, Number low, Number high, Number fallback) noexcept
    {
        return std::isfinite (value) ? juce::jlimit (low, high, value) : fallback;
    }

    /** A stored number (a double, an int or text such as "nan") as a float
        within [low, high]; fallback when it is missing or not finite. */
    inline float limited (const juce::var& stored, float low, float high, float fallback)
    {
        if (stored.isVoid() || stored.isUndefined())
            return fallback;
        return (float) limited (NumberText::toDouble (stored), (double) low, (double) high, (double) fallback);
    }

    /** The same for whole numbers: a stored 1e30 or "nan" never wraps into range. */
    inline int limitedInt (const juce::var& stored, int low, int high, int fallback)
    {
        if (stored.isVoid() || stored.isUndefined())
            return fallback;
        return (int) std::lround (limited (NumberText::toDouble (stored), (double) low, (double) high, (double) fallback));
    }
}
