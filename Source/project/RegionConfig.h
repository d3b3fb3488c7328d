#pragma once

#include "project/ClipConfig.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

/** One region of a track record: its audio clip and its MIDI messages.
    Plain record owned by its TrackConfig; owns the clip and the messages. */
class RegionConfig
{
public:
    RegionConfig();
    ~RegionConfig();

    std::unique_ptr<ClipConfig> clip;
    std::unique_ptr<std::vector<std::unique_ptr<juce::MidiMessage>>> midiMessages;

private:
    JUCE_DECLARE_NON_COPYABLE (RegionConfig)
};
