/*
 * Picks the id for an audio file by looking for its path first and for a free name second.
 */
#include "project/AudioFileTable.h"

juce::String AudioFileTable::idFor (const Table& table, const juce::File& file)
{
    const auto path = file.getFullPathName();

    // The map is keyed by id, so finding a path means walking the entries.
    for (const auto& [id, storedPath] : table)
        if (storedPath == path)
            return id;

    const auto name = file.getFileNameWithoutExtension();

    if (table.count (name) == 0)
        return name;

    for (int number = 2;; ++number)
    {
        const auto candidate = name + " (" + juce::String (number) + ")";

        if (table.count (candidate) == 0)
            return candidate;
    }
}

juce::String AudioFileTable::add (Table& table, const juce::File& file)
{
    auto id = idFor (table, file);
    table.emplace (id, file.getFullPathName());
    return id;
}
