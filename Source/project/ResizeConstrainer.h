#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Bounds constrainer of a region's (or lane's) resize edges: caps the width
    and, when the left edge is dragged, keeps the right edge where it was. */
class ResizeConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    explicit ResizeConstrainer (int maximumWidthToUse = 1000) : maximumWidth (maximumWidthToUse) {}

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;

    int maximumWidth;
};
