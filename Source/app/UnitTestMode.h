#pragma once

#include <juce_core/juce_core.h>

/** Runs the given JUCE unit tests, printing their log to standard output, and
    returns the number of failed expectations (0 when all passed). */
int runRegisteredUnitTests (const juce::Array<juce::UnitTest*>& tests);
