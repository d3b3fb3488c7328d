#pragma once

#include "project/RegionConfig.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

/** The record of one track in the project's audio side file: mixing values,
    channel assignment, devices, type, height and audio clips. Plain record
    owned by its ProjectConfig; owns its region records. */
class TrackConfig
{
public:
    TrackConfig();
    ~TrackConfig();

    /** A new "Track" element built from the record; the record is not changed. */
    juce::ValueTree getConfig() const;

    juce::String name;
    float volume = 1.0f;
    float gain = 1.0f;
    float pan = 0.0f;
    int midiChannel = 1;
    bool solo = false;
    bool mute = false;
    bool mono = false;
    int inputChannels[2] { 0, 1 };
    int outputChannels[2] { 0, 1 };
    juce::String midiInputDevice;
    juce::String midiOutputDevice;
    juce::String type;
    std::vector<std::unique_ptr<RegionConfig>> regions;
    int height = 0;          // pixels

private:
    JUCE_DECLARE_NON_COPYABLE (TrackConfig)
};
