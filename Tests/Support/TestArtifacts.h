#pragma once

#include <juce_core/juce_core.h>

/** The folder for files tests leave behind for people to look at (screenshots). */
juce::File getTestArtifactsFolder();
