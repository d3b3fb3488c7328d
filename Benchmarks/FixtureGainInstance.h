#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The gain fixture's built VST3 bundle (FIXTURE_GAIN_VST3) made in-process,
    or null when it does not load. */
inline std::unique_ptr<juce::AudioPluginInstance> makeFixtureGain (double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, FIXTURE_GAIN_VST3);
    if (found.isEmpty())
        return nullptr;

    juce::String error;
    return format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
}
