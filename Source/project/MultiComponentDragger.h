#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The arrangement's one selection-and-drag object, shared by every track
    and region: the selected components (weak references, so a deleted
    region drops out) and the state of the current multi-drag. Message thread. */
class MultiComponentDragger
{
public:
    MultiComponentDragger() = default;
    virtual ~MultiComponentDragger() = default;

    void setSelected (juce::Component* component, bool select);
    bool isSelected (const juce::Component* component) const;
    /** Repaints each selected component and empties the selection. */
    void deselectAll();
    std::vector<juce::Component*> getSelectedComponents() const;

    /** The horizontal step dx snapped to a grid of g pixels: to the next line
        once more than g / divisor past a line, else back to the line towards
        zero. A grid below 1 pixel leaves dx as it is. */
    static int snapToGrid (int dx, int grid, int divisor) noexcept;

    /** A press on component: selection as a click gives it, drag state reset. */
    void handleMouseDown (juce::Component* component, const juce::MouseEvent& e);
    /** Moves the selection horizontally by the mouse's step, snapped and kept in the parent. */
    void handleMouseDrag (const juce::MouseEvent& e);
    /** Ends the gesture; a click on an already selected component deselects it. */
    void handleMouseUp (juce::Component* component, const juce::MouseEvent& e);

    int minimumDragDistance = 10;
    bool keepInParent = true;
    bool horizontalOnly = true;
    bool justSelected = false;
    bool dragging = false;
    juce::Point<int> pressPoint;
    juce::Point<int> totalDelta;
    std::vector<juce::WeakReference<juce::Component>> selection;
    juce::Component* draggedComponent = nullptr;
    int grid = 1;         // pixels per beat
    int gridDivisor = 4;

private:
    JUCE_DECLARE_NON_COPYABLE (MultiComponentDragger)
};
