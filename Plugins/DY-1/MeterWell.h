#pragma once

#include "DY1Colours.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The rounded, dark well both DY-1 meters draw their bars in. */
inline void paintMeterWell (juce::Graphics& g, int width, int height)
{
    const juce::Rectangle<float> well (1.0f, 1.0f, (float) juce::jmax (width - 2, 0), (float) juce::jmax (height - 2, 0));
    g.setColour (DY1Colours::meterBackground);
    g.fillRoundedRectangle (well, 4.0f);
    g.setColour (DY1Colours::kSeparator);
    g.drawRoundedRectangle (well, 4.0f, 1.0f);
}
