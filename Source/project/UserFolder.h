#pragma once

#include <juce_core/juce_core.h>

namespace wirebank
{

/** The per-user folder ~/.Wirebank, created when it is missing (a failure is
    logged; the files below it then simply cannot be written). */
juce::File getUserFolder();

} // namespace wirebank
