/*
 * Entries travel between two stacks: undo runs the newest and hands it to the redo side, redo does
 * the reverse, and a fresh push drops whatever could still be redone.
 */
#include "ui/midi/PianoRollHistory.h"

void PianoRollHistory::push (const juce::String& name, std::function<void()> undoFunction, std::function<void()> redoFunction)
{
    undoStack.push_back (std::make_unique<Entry> (Entry { name, std::move (undoFunction), std::move (redoFunction) }));
    redoStack.clear();

    // Past the limit the oldest go, down to one below it.
    if ((int) undoStack.size() > maxEntries)
        undoStack.erase (undoStack.begin(), undoStack.end() - (maxEntries - 1));
}

void PianoRollHistory::undo()
{
    if (undoStack.empty())
        return;

    // Taken off the stack before its function runs, so a push from inside that function cannot
    // destroy it in mid-call.
    auto entry = std::move (undoStack.back());
    undoStack.pop_back();

    if (entry->undo)
        entry->undo();

    redoStack.push_back (std::move (entry));
}

void PianoRollHistory::redo()
{
    if (redoStack.empty())
        return;

    auto entry = std::move (redoStack.back());
    redoStack.pop_back();

    if (entry->redo)
        entry->redo();

    undoStack.push_back (std::move (entry));
}
