#pragma once

#include "graph/Module.h"

/** Sends MIDI clock ticks as gate events. Built on the message thread;
    process() runs on the audio thread. */
class MidiClock : public Module
{
public:
    MidiClock();

    /** Takes the event over and, doing nothing with it yet, deletes it. */
    void eventReceived (Event* event) override;

    void configurePins() override;
    juce::String getCategory() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiClock)
};
