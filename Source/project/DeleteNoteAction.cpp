/*
 * Removes one note from a region and puts it back on undo. Both directions work on stored copies
 * of the two messages, never on list positions, so other edits may reorder the list in between.
 */
#include "project/DeleteNoteAction.h"

#include "project/AddNoteAction.h"

#include <algorithm>

namespace
{
    bool sameKeyAndTime (const juce::MidiMessage& a, const juce::MidiMessage& b)
    {
        // Time stamps are compared exactly, so the caller must pass the times as the region stores
        // them.
        return a.getNoteNumber() == b.getNoteNumber() && a.getChannel() == b.getChannel()
            && a.getTimeStamp() == b.getTimeStamp();
    }

    void eraseFirst (MidiRegion::Messages& list, const juce::MidiMessage& wanted, bool noteOn)
    {
        const auto found = std::find_if (list.begin(), list.end(), [&] (const juce::MidiMessage& m)
        {
            return (noteOn ? m.isNoteOn() : m.isNoteOff()) && sameKeyAndTime (m, wanted);
        });

        if (found != list.end())
            list.erase (found);
    }
}

DeleteNoteAction::DeleteNoteAction (MidiRegion* regionToEdit, const juce::MidiMessage& on, const juce::MidiMessage& off)
    : region (regionToEdit), noteOn (on), noteOff (off)
{
}

void DeleteNoteAction::removeNote (MidiRegion& target, const juce::MidiMessage& on, const juce::MidiMessage& off)
{
    // Both erasures work on a copy that goes back in one call, so the region never shows half a
    // note.
    auto list = target.getMessageList();
    eraseFirst (list, on, true);
    eraseFirst (list, off, false);
    target.setMessageList (std::move (list));
}

bool DeleteNoteAction::perform()
{
    if (region == nullptr)
        return false;

    removeNote (*region, noteOn, noteOff);
    return true;
}

bool DeleteNoteAction::undo()
{
    if (region == nullptr)
        return false;

    AddNoteAction::appendNote (*region, noteOn, noteOff);
    return true;
}
