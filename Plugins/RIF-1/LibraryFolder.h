#pragma once

#include <juce_core/juce_core.h>

namespace RIF1::LibraryFolder
{
    /** userApplicationData/RIF-1/<name> (~/.config/RIF-1/<name>), not created. */
    juce::File locate (const char* name);

    /** The folder, created (with its parents) when missing; a failure is left to the callers' writes. */
    juce::File created (const juce::File& folder);

    /** The names (file names without extension) of the regular files directly
        in the folder with the extension, in natural order; empty when the
        folder is missing. */
    juce::StringArray listNames (const juce::File& folder, const juce::String& extension);
}
