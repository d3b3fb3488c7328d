#pragma once

#include <juce_core/juce_core.h>

/** One section of a song that auto-arrange builds: a name (trimmed, not
    empty) and how many loop lengths it lasts (at least 1 in an action). */
struct ArrangeSection
{
    juce::String name;
    int repeats = 1;
};
