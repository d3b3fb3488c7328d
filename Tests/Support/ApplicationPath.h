#pragma once

#include <juce_core/juce_core.h>

/** The Wirebank executable this build made, for tests that start it. */
juce::String getApplicationPath();
