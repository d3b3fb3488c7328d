#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The small pictures the widgets draw with: the fader thumb (38 x 72), the
    tab close icon (64 x 64) and the knob film strip (64 x 8192, 128 frames).
    The first two are drawn here on first use, the strip is the plug-in kit's;
    all three are kept in JUCE's image cache, so repeated paints reuse them.
    And the cursors whose standard form JUCE cannot make safely. Message thread. */
namespace WidgetImages
{
    juce::Image getFader();
    juce::Image getCloseIcon();
    juce::Image getKnobFilmStrip();

    /** The cursor of that type. The dragging hand is drawn here and kept
        while JUCE runs: JUCE's X11 code decodes its own from a GIF, and its
        GIF decoder reads outside its table doing so. */
    juce::MouseCursor cursor (juce::MouseCursor::StandardCursorType type);
}
