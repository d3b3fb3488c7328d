#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

/** A marker of the arrangement: a named point in time, either a plain
    landmark or a loop marker whose section (from the previous marker to this
    one) plays loopRepeats times. A plain record, copied by value. */
struct TimelineMarker
{
    enum Type : int { Normal = 0, Loop = 1 };

    double position = 0.0;   // seconds from the start of the arrangement, >= 0
    juce::String name;
    Type type = Normal;
    int loopRepeats = 1;
    /** The transport's counter while playing; never saved. The playing
        transport keeps its own counters (see MarkerList::getRepeatsLeft). */
    int repeatsLeft = 0;

    static TimelineMarker at (double seconds, const juce::String& name, Type type = Normal, int repeats = 1)
    {
        TimelineMarker marker;
        marker.position = seconds;
        marker.name = name;
        marker.type = type;
        marker.loopRepeats = repeats;
        return marker;
    }

    /** A position a marker may take: finite and not before the start. Files
        and scripts hand over anything; what fails this counts as missing. */
    static bool isUsablePosition (double seconds) noexcept
    {
        return std::isfinite (seconds) && seconds >= 0.0;
    }
};
