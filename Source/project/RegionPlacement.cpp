#include "project/RegionPlacement.h"

#include <cmath>
#include <limits>

namespace RegionPlacement
{

double gridStep (double deviceRate, double tempo, float zoom, bool shiftHeld) noexcept
{
    if (deviceRate <= 0.0 || tempo <= 0.0)
        return 0.0;

    return deviceRate * 60.0 / tempo * (zoom < 100.0f ? 4.0 : 1.0) * (shiftHeld ? 0.25 : 1.0);
}

juce::int64 snap (juce::int64 position, double step) noexcept
{
    if (step <= 0.0)
        return position;

    return (juce::int64) std::llround ((double) std::llround ((double) position / step) * step);
}

juce::int64 findFreeStart (juce::int64 t, juce::int64 length, const std::vector<Span>& others,
                           juce::int64 currentStart) noexcept
{
    juce::int64 lo = 0;
    juce::int64 hi = std::numeric_limits<juce::int64>::max();

    for (const auto& other : others)
    {
        const auto a = other.start;
        const auto c = other.start + other.length;

        if (c <= t)
            lo = juce::jmax (lo, c);
        else if (a >= t + length)
            hi = juce::jmin (hi, a - length);
        else if (std::llabs (t - c) <= std::llabs (t - (a - length)))
            lo = juce::jmax (lo, c);
        else
            hi = juce::jmin (hi, a - length);
    }

    return lo <= hi ? juce::jmin (juce::jmax (t, lo), hi) : currentStart;
}

juce::int64 roomBeforeNext (juce::int64 start, const std::vector<Span>& others) noexcept
{
    juce::int64 room = -1;

    for (const auto& other : others)
        if (other.start >= start && (room < 0 || other.start - start < room))
            room = other.start - start;

    return room;
}

} // namespace RegionPlacement
