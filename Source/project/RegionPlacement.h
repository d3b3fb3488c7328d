#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The placement rules that audio and MIDI regions apply when they are moved
    or resized: the musical grid, the search for a free place among the other
    regions of the track, and the room before the next region. Pure functions. */
namespace RegionPlacement
{
    struct Span
    {
        juce::int64 start = 0;
        juce::int64 length = 0;
    };

    /** Samples per grid step: a bar of four beats below zoom 100, a beat from
        100 on, a quarter of that with shift; 0 when the rate or tempo is not above 0. */
    double gridStep (double deviceRate, double tempo, float zoom, bool shiftHeld) noexcept;

    /** p snapped to the nearest multiple of step (halves away from zero); p when step is not above 0. */
    juce::int64 snap (juce::int64 position, double step) noexcept;

    /** The start nearest t at which a region of length L overlaps none of
        others, staying on the side of each overlapped region that t is closer
        to; currentStart when no such place exists. */
    juce::int64 findFreeStart (juce::int64 t, juce::int64 length, const std::vector<Span>& others,
                               juce::int64 currentStart) noexcept;

    /** The distance from start to the nearest other region starting at or after it; -1 when there is none. */
    juce::int64 roomBeforeNext (juce::int64 start, const std::vector<Span>& others) noexcept;
}
