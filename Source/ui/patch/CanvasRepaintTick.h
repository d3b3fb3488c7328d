#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Module;

/** What the canvas repaints on its 33 ms tick. Every shown child (modules
    and the root-level groups) is repainted, since modules show live values
    and pin activity without asking for it. The empty canvas and its cables
    are repainted only when the cables look different from the last tick
    (added, removed, moved or selected by any code, undo and scripts
    included); mouse gestures repaint what they draw themselves. Message thread. */
class CanvasRepaintTick
{
public:
    /** The area of the canvas to repaint now, in canvas coordinates. The
        first call covers the whole canvas. */
    juce::RectangleList<int> areaToRepaint (juce::Component& canvas, const Module* root, bool cablesShown);

private:
    static juce::uint64 describeCables (const Module* root, bool cablesShown);

    juce::uint64 lastCables = 0;
    bool painted = false;
};
