#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** The catalogue of known plug-ins on disk: one description file per plug-in
    in ~/.Wirebank/plugins, named after the plug-in. The file name is what
    lists, the browser, patch files and PluginModule::selectPlugin call the
    plug-in, so it is made safe (it never leaves the folder) and unique (a
    plug-in in two formats keeps both files). Message thread. */
namespace PluginDescriptionFolder
{
    juce::File getFolder();

    /** The descriptions in the folder's files (that folder only, hidden files
        included, links followed), in the order the listing yields them. A
        file that does not parse, or whose root is not a plug-in description,
        is skipped. */
    juce::Array<juce::PluginDescription> read (const juce::File& folder);

    /** The name made safe as a file name directly in the folder: path
        separators, control characters and ".." become "_", a leading dot
        becomes "_", blanks around it go, an empty name becomes "_", and a very
        long name is cut. */
    juce::String safeName (const juce::String& name);

    /** The file name each description is stored under, in the given order.
        VST3 plug-ins take their plain (safe) names first; a name already taken
        gets the format in brackets, then a number: "Name (LV2)", "Name (LV2 2)".
        The same list always gives the same names. */
    juce::StringArray assignFileNames (const juce::Array<juce::PluginDescription>& descriptions);

    /** Makes the folder hold exactly the given descriptions, each under its
        assigned name and carrying that name. The new files are written first,
        each through a temporary file; only then are files that are no longer
        listed removed. A file that cannot be written is logged and its old
        version kept. Fails (listing what failed) when anything could not be
        written or removed. */
    juce::Result write (const juce::File& folder, const juce::Array<juce::PluginDescription>& descriptions);
}
