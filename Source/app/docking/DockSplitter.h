#pragma once

#include "app/docking/DockTypes.h"

#include <functional>

namespace docking
{

/** The bar between two neighbouring children of a split node; dragging it
    reports the movement along the node's axis. Message thread only. */
class DockSplitter : public juce::Component
{
public:
    DockSplitter (const DockTheme* theme, int orientation);

    std::function<void (int)> onDrag;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    int axisPosition (const juce::MouseEvent&) const;

    const DockTheme* theme;
    int orientation;
    bool hovered = false, dragging = false;
    int lastPosition = 0;
};

} // namespace docking
