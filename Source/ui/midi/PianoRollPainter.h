#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PianoRollComponent;

/** Draws a piano roll: pitch rows with the scale, the grid of bars, beats
    and steps, the notes coloured by velocity (selected ones pulsing), the
    previews of move and resize drags, the keyboard column, the playhead,
    the rubber band, the snap guides of a move and the meter of a velocity
    drag. Reads the component, changes nothing. Message thread. */
namespace PianoRollPainter
{
    void paint (const PianoRollComponent& roll, juce::Graphics& g);

    /** Opaque colour of a velocity 0..127: red at 127, towards violet at 0. */
    juce::Colour velocityColour (int velocity);
}
