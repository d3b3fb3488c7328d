#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Which command of the arrangement a key press asks for. Keys count only
    while Ctrl, Alt or Command is held or the arrangement has the keyboard
    focus; space (without modifiers, so only with focus) starts and stops,
    the typed characters minus and plus zoom, and Command with a letter runs
    the region commands. Message thread. */
class ArrangementKeys
{
public:
    enum class Action
    {
        none,
        togglePlayback,
        zoomOut,
        zoomIn,
        bounce,            // B
        copy,              // C
        duplicate,         // D
        openPianoRoll,     // E
        logRegionStarts,   // I
        toggleLoop,        // L
        openEventEditor,   // M
        split,             // T
        paste,             // V
        cut                // X
    };

    static Action actionFor (const juce::KeyPress& key, bool hasFocus);

    ArrangementKeys() = delete;
};
