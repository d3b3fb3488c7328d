#include "project/ClipReferences.h"

namespace
{
bool samePath (const juce::String& a, const juce::String& b)
{
    return a == b || (a.isNotEmpty() && b.isNotEmpty() && juce::File (a) == juce::File (b));
}
} // namespace

juce::String ClipReferences::idFor (const std::map<juce::String, juce::String>& table, const juce::String& wanted,
                                    const juce::String& path)
{
    if (path.isEmpty())
        return wanted;

    // The table is finite, so a free variant turns up within size + 2 tries.
    for (int n = 1;; ++n)
    {
        const auto id = n == 1 ? wanted : wanted + " (" + juce::String (n) + ")";
        const auto found = table.find (id);

        // An empty entry names no file yet (a lookup of an absent id leaves one): it is free.
        if (found == table.end() || found->second.isEmpty() || samePath (found->second, path))
            return id;
    }
}

juce::String ClipReferences::claim (std::map<juce::String, juce::String>& table, const juce::String& wanted,
                                    const juce::String& path)
{
    const auto id = idFor (table, wanted, path);
    auto& entry = table[id];

    if (entry.isEmpty())
        entry = path;

    return id;
}
