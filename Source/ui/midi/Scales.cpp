/*
 * Looks scales up by chooser id in a fixed table and builds the upper two notes of a triad from a
 * scale. Lists should pass through normalised before chordAbove, which counts scale steps by list
 * position and so needs ascending order.
 */
#include "ui/midi/Scales.h"

#include <algorithm>

namespace Scales
{
namespace
{
    struct Entry
    {
        const char* name;
        std::vector<int> pitchClasses;
    };

    const std::vector<Entry>& entries()
    {
        // The order is the chooser's: id 1 is entry 0. numScales must equal the number of entries,
        // since the range checks rely on it.
        static const std::vector<Entry> table {
            { "Chromatic", {} },
            { "C Major", { 0, 2, 4, 5, 7, 9, 11 } },
            { "A Minor", { 9, 11, 0, 2, 4, 5, 7 } },
            { "C Minor", { 0, 2, 3, 5, 7, 8, 10 } },
            { "Major Pentatonic", { 0, 2, 4, 7, 9 } },
            { "Minor Pentatonic", { 0, 3, 5, 7, 10 } },
            { "Blues", { 0, 3, 5, 6, 7, 10 } },
            { "Dorian", { 0, 2, 3, 5, 7, 9, 10 } },
            { "Mixolydian", { 0, 2, 4, 5, 7, 9, 10 } },
        };
        return table;
    }
} // namespace

juce::String nameOf (int chooserId)
{
    return juce::isPositiveAndNotGreaterThan (chooserId, numScales) && chooserId > 0 ? juce::String (entries()[(size_t) chooserId - 1].name)
                                                                                      : juce::String();
}

std::vector<int> normalised (std::vector<int> pitchClasses)
{
    for (auto& x : pitchClasses)
        x = ((x % 12) + 12) % 12;

    std::sort (pitchClasses.begin(), pitchClasses.end());
    return pitchClasses;
}

std::vector<int> pitchClassesFor (int chooserId)
{
    if (chooserId < 2 || chooserId > numScales)
        return {};

    return normalised (entries()[(size_t) chooserId - 1].pitchClasses);
}

std::optional<std::pair<int, int>> chordAbove (int noteNumber, const std::vector<int>& scale)
{
    const int n = (int) scale.size();
    const int pitchClass = noteNumber % 12;
    const int base = noteNumber - pitchClass;
    const auto at = std::find (scale.begin(), scale.end(), pitchClass);

    if (n == 0 || at == scale.end())
        return std::nullopt;

    const int i = (int) (at - scale.begin());
    const auto stepAbove = [&] (int k)
    {
        const int j = i + k;
        // Steps past the end of the list wrap into the next octave. For note 69 in C Major, base
        // is 60 and i is 5, so two steps give j = 7 and 60 + 0 + 12 = 72, and four steps give 76.
        int candidate = base + scale[(size_t) (j % n)] + 12 * (j / n);

        // Takes effect when the list repeats a pitch class: { 0, 0, 0 } on note 60 first gives 60,
        // raised here to 72.
        while (candidate <= noteNumber)
            candidate += 12;

        return juce::jlimit (0, 127, candidate);
    };

    return std::make_pair (stepAbove (2), stepAbove (4));
}
} // namespace Scales
