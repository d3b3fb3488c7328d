#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace PQ1
{
    /** The framed panel behind PQ-1's pads, waveform view and panels: a
        vertical gradient in a rounded rectangle, a 1 px border and a faint
        highlight along the top edge. Message thread. */
    void drawVelourPanel (juce::Graphics&, juce::Rectangle<float> area, float cornerRadius,
                          juce::Colour top, juce::Colour bottom, juce::Colour border);

    /** A min/max waveform from a pad's 256-point overview, values clamped to
        the area, filled with a fading gradient and outlined. */
    void drawWaveformPath (juce::Graphics&, juce::Rectangle<float> area,
                           const std::array<float, 256>& mins, const std::array<float, 256>& maxs,
                           juce::Colour fillColour, juce::Colour lineColour);
}
