#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A clip on a track lane: the base of audio and MIDI regions. A region is a
    child component of the track that owns it. Message thread only. */
class Region : public juce::Component,
               public juce::ChangeBroadcaster
{
public:
    Region();
    ~Region() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Region)
};
