#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The main toolbar's icons and the lock button's padlocks, drawn as vector
    shapes into images (white on transparent) so they stay sharp at any
    scale. Message thread. */
class ToolbarIcons
{
public:
    /** The 16 x 16 icon of a toolbar item id (1 to 18); an empty, transparent
        16 x 16 image for the layer selector (8) and for any other id. */
    static juce::Image getIcon (int itemId);

    /** The 24 x 24 padlock, open or closed. */
    static juce::Image getPadlock (bool closed);

    static constexpr int iconSize = 16, padlockSize = 24;
};
