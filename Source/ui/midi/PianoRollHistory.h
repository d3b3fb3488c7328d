#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

/** The piano roll's own undo history, apart from the project's undo manager:
    each entry records an edit already made, by name, with the functions
    that take it back and make it again. At most 100 entries are kept; a
    push beyond that keeps only the newest 99. Message thread. */
class PianoRollHistory
{
public:
    struct Entry
    {
        juce::String name;
        std::function<void()> undo, redo;
    };

    static constexpr int maxEntries = 100;

    /** Records a performed edit; the redo stack is emptied. */
    void push (const juce::String& name, std::function<void()> undo, std::function<void()> redo);
    /** Takes the newest entry back; nothing when there is none. */
    void undo();
    void redo();

    int getNumUndo() const noexcept { return (int) undoStack.size(); }
    int getNumRedo() const noexcept { return (int) redoStack.size(); }
    /** The entry next to be undone, or null. */
    const Entry* peekUndo() const noexcept { return undoStack.empty() ? nullptr : undoStack.back().get(); }
    const Entry* peekRedo() const noexcept { return redoStack.empty() ? nullptr : redoStack.back().get(); }

private:
    std::vector<std::unique_ptr<Entry>> undoStack, redoStack;   // newest last
};
