#pragma once

#include <juce_core/juce_core.h>

/** The audio clip of a region record in the project's audio side file
    (an "AudioClip" element). Plain record owned by its RegionConfig. */
struct ClipConfig
{
    int length = 0;          // samples
    juce::String name;
    juce::String refId;      // key of the project's audio file table
    int offset = 0;          // samples
};
