/*
 * Turns mouse movement on the bar into signed steps along one axis and hands them to onDrag.
 * mouseDown records the start, each mouseDrag reports the distance since the previous event, and
 * mouseUp ends the drag. The bar does not move itself; its position is up to the receiver of
 * onDrag.
 */
#include "app/docking/DockSplitter.h"

namespace docking
{

DockSplitter::DockSplitter (const DockTheme* themeToUse, int axis)
    : theme (themeToUse), orientation (axis)
{
    setMouseCursor (orientation == 0 ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::UpDownResizeCursor);
}

int DockSplitter::axisPosition (const juce::MouseEvent& event) const
{
    // Screen coordinates stay steady while the bar moves under the mouse; local ones would shift
    // with it and distort the steps.
    const auto screen = event.getScreenPosition();
    return orientation == 0 ? screen.x : screen.y;
}

void DockSplitter::mouseEnter (const juce::MouseEvent&) { hovered = true; repaint(); }
void DockSplitter::mouseExit (const juce::MouseEvent&) { hovered = false; repaint(); }

void DockSplitter::mouseDown (const juce::MouseEvent& event)
{
    dragging = true;
    lastPosition = axisPosition (event);
    repaint();
}

void DockSplitter::mouseDrag (const juce::MouseEvent& event)
{
    if (! dragging)
        return;

    const auto position = axisPosition (event);

    // A move the node refuses is lost, so the bar may stay behind the mouse.
    if (position != lastPosition)
    {
        if (onDrag)
            onDrag (position - lastPosition);

        lastPosition = position;
    }
}

void DockSplitter::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    repaint();
}

void DockSplitter::paint (juce::Graphics& g)
{
    // The dragging flag keeps the active colour when the mouse leaves the bar during a drag.
    g.fillAll (juce::Colour (hovered || dragging ? theme->splitterActive : theme->splitter));
}

} // namespace docking
