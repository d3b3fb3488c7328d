/*
 * Copies each embedded resource, unfiltered and in list order, into a pair of name and UTF-8 text,
 * so positions in the result match the embedded list.
 */
#include "ui/main/ExamplePatches.h"

#include "ExamplePatchData.h"

std::vector<std::pair<juce::String, juce::String>> ExamplePatches::getAll()
{
    std::vector<std::pair<juce::String, juce::String>> patches;

    for (int i = 0; i < ExamplePatchData::namedResourceListSize; ++i)
    {
        const auto* name = ExamplePatchData::namedResourceList[i];
        int size = 0;
        const auto* data = ExamplePatchData::getNamedResource (name, size);
        patches.emplace_back (name, juce::String::fromUTF8 (data, size));
    }

    return patches;
}
