/*
 * Adds a note by replacing the region's whole message list, and leaves its removal to
 * DeleteNoteAction, so both actions share one matching rule.
 */
#include "project/AddNoteAction.h"

#include "project/DeleteNoteAction.h"

AddNoteAction::AddNoteAction (MidiRegion* regionToEdit, const juce::MidiMessage& on, const juce::MidiMessage& off)
    : region (regionToEdit), noteOn (on), noteOff (off)
{
}

void AddNoteAction::appendNote (MidiRegion& target, const juce::MidiMessage& on, const juce::MidiMessage& off)
{
    // A copy: the region changes only when setMessageList() receives the finished list.
    auto list = target.getMessageList();
    list.push_back (on);
    list.push_back (off);
    target.setMessageList (std::move (list));
}

bool AddNoteAction::perform()
{
    if (region == nullptr)
        return false;

    appendNote (*region, noteOn, noteOff);
    return true;
}

bool AddNoteAction::undo()
{
    if (region == nullptr)
        return false;

    DeleteNoteAction::removeNote (*region, noteOn, noteOff);
    return true;
}
