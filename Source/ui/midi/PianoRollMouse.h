#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PianoRollComponent;

/** The piano roll's mouse: the cursor by area, tool and note; presses,
    drags and releases of the five tools and the keyboard column; the middle
    button's pan; the double click; the wheel and the pinch. It keeps no
    state of its own: the gestures' state is the component's. Message thread. */
class PianoRollMouse
{
public:
    explicit PianoRollMouse (PianoRollComponent& owner) : roll (owner) {}

    void move (const juce::MouseEvent&);
    void down (const juce::MouseEvent&);
    void drag (const juce::MouseEvent&);
    void up (const juce::MouseEvent&);
    void doubleClick (const juce::MouseEvent&);
    void wheel (const juce::MouseEvent&, const juce::MouseWheelDetails&);
    void magnify (const juce::MouseEvent&, float scale);

private:
    void eraseAt (juce::Point<int> point);
    void endGesture();

    PianoRollComponent& roll;
};
