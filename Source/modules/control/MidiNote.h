#pragma once

#include "graph/Module.h"

/** Plays the notes arriving from MIDI as pitch and velocity. Built on the
    message thread; process() runs on the audio thread. */
class MidiNote : public Module
{
public:
    MidiNote();

    /** A live note-on (note 8 or above): the frequency into per-note slot
        note of "V", the note number into "V" and a "note" event through "P".
        Note 0 changes nothing. Message thread. */
    void liveNote (int note);

    /** Takes the event over and, doing nothing with it, deletes it. */
    void eventReceived (Event* event) override;

    void paint (juce::Graphics& g) override;
    void configurePins() override;
    juce::String getCategory() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiNote)
};
