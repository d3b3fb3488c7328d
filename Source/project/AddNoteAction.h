#pragma once

#include "project/MidiRegion.h"

#include <juce_data_structures/juce_data_structures.h>

/** Undoable addition of one note (a note-on and its note-off, time stamps in
    the region's stored time) to a MIDI region. The region is not owned: once
    it is deleted, perform and undo change nothing and answer false. Message thread. */
class AddNoteAction : public juce::UndoableAction
{
public:
    AddNoteAction (MidiRegion* region, const juce::MidiMessage& noteOn, const juce::MidiMessage& noteOff);

    /** Appends the two messages to the region's list. */
    bool perform() override;
    /** Removes the first note-on and note-off matching them (see DeleteNoteAction::removeNote). */
    bool undo() override;

    /** Appends copies of both messages and refreshes what the region shows and plays. */
    static void appendNote (MidiRegion& region, const juce::MidiMessage& noteOn, const juce::MidiMessage& noteOff);

private:
    juce::Component::SafePointer<MidiRegion> region;
    juce::MidiMessage noteOn, noteOff;
};
