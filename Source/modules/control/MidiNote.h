#pragma once

#include "graph/Module.h"

/** Plays the notes arriving from MIDI as pitch and velocity. Built on the
    message thread; process() runs on the audio thread. */
class MidiNote : public Module
{
public:
    MidiNote();

    /** Takes the event over and, doing nothing with it yet, deletes it. */
    void eventReceived (Event* event) override;

    void configurePins() override;
    juce::String getCategory() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiNote)
};
