#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

/** The scales the piano roll offers (by the id of its scale chooser) as
    ascending pitch-class lists, and the triad the chord builder stacks on a
    note of a scale. */
namespace Scales
{
    /** Chooser ids 1..9 with their texts: 1 "Chromatic" (no scale) ... 9 "Mixolydian". */
    constexpr int numScales = 9;
    juce::String nameOf (int chooserId);

    /** The pitch classes of a chooser id as listed, reduced to 0..11 and
        sorted ascending; empty for "Chromatic" and any unknown id. */
    std::vector<int> pitchClassesFor (int chooserId);

    /** Brings each entry into 0..11 (the non-negative remainder) and sorts ascending. */
    std::vector<int> normalised (std::vector<int> pitchClasses);

    /** The third and the fifth taken from the scale above a note whose pitch
        class the scale holds: the scale steps two and four above it, raised
        by octaves until above the note, limited to 0..127. Nothing when the
        scale is empty or lacks the note's pitch class. */
    std::optional<std::pair<int, int>> chordAbove (int noteNumber, const std::vector<int>& scale);
}
