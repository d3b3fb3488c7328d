#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** EK-1's note divisions for tempo-synchronised delay times: the names the
    division parameters and selectors show and each division's length in
    quarter-note beats. Ordered by base note, then triplet, straight, dotted,
    so the list is not sorted by length. Any thread. */
namespace SyncDivisions
{
    constexpr int count = 14;

    /** "1/64" ... "1/1", in parameter order. */
    const juce::StringArray& names();

    /** The division's length in quarter-note beats; an index outside the
        table counts as one beat. */
    double beats (int index) noexcept;
}
