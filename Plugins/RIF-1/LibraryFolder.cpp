/*
 * Resolves the library folders below the user's application data directory, creates them on
 * request and lists what they hold; only created() changes the disk.
 */
#include "LibraryFolder.h"

namespace RIF1::LibraryFolder
{
    juce::File locate (const char* name)
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("RIF-1")
            .getChildFile (name);
    }

    juce::File created (const juce::File& folder)
    {
        if (! folder.isDirectory())
            folder.createDirectory();
        return folder;
    }

    juce::StringArray listNames (const juce::File& folder, const juce::String& extension)
    {
        juce::StringArray names;
        if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
            return names;

        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*" + extension))
            names.add (file.getFileNameWithoutExtension());
        // Natural order compares digits as numbers, so "Bass 2" comes before "Bass 10".
        names.sortNatural();
        return names;
    }
}
