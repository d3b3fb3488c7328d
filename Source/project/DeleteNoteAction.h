#pragma once

#include "project/MidiRegion.h"

#include <juce_data_structures/juce_data_structures.h>

/** Undoable removal of one note from a MIDI region: its note-on and note-off
    are found by pitch, channel and time stamp. The region is not owned: once
    it is deleted, perform and undo change nothing and answer false. Message thread. */
class DeleteNoteAction : public juce::UndoableAction
{
public:
    DeleteNoteAction (MidiRegion* region, const juce::MidiMessage& noteOn, const juce::MidiMessage& noteOff);

    bool perform() override;
    /** Appends copies of both messages again. */
    bool undo() override;

    /** Removes the first note-on matching noteOn and the first note-off
        matching noteOff (same pitch, channel and time stamp); a message not
        found is left alone. */
    static void removeNote (MidiRegion& region, const juce::MidiMessage& noteOn, const juce::MidiMessage& noteOff);

private:
    juce::Component::SafePointer<MidiRegion> region;
    juce::MidiMessage noteOn, noteOff;
};
