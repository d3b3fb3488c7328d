#pragma once

#include <juce_core/juce_core.h>

/** Where RIF-1 keeps its patterns below a home folder. */
inline juce::File patternFolder (const juce::File& home)
{
    return home.getChildFile (".config/RIF-1/Patterns");
}
