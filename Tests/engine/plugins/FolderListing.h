#pragma once

#include <juce_core/juce_core.h>

/** The names in a folder (files and folders), sorted ignoring case, joined by "|". */
inline juce::String fileNamesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (file.getFileName());
    names.sort (true);
    return names.joinIntoString ("|");
}
