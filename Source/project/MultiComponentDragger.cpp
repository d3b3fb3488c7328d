/*
 * Selects components by click and drags the selected ones together, held to the parent's area and
 * a grid. A press updates the selection and notes the grab point, drags move the components once
 * the mouse has gone far enough, and the release decides whether a plain click deselects. Flags
 * carry state from press to release, so the handlers rely on that order.
 */
#include "project/MultiComponentDragger.h"

#include <algorithm>

void MultiComponentDragger::setSelected (juce::Component* component, bool select)
{
    if (component == nullptr)
        return;

    if (select)
    {
        if (! isSelected (component))
            selection.emplace_back (component);
    }
    else
    {
        selection.erase (std::remove_if (selection.begin(), selection.end(),
                                         [component] (const auto& entry) { return entry.get() == component; }),
                         selection.end());
    }
}

bool MultiComponentDragger::isSelected (const juce::Component* component) const
{
    return component != nullptr
        && std::any_of (selection.begin(), selection.end(), [component] (const auto& entry) { return entry.get() == component; });
}

void MultiComponentDragger::deselectAll()
{
    for (auto& entry : selection)
        if (auto* component = entry.get())
            component->repaint();

    selection.clear();
}

std::vector<juce::Component*> MultiComponentDragger::getSelectedComponents() const
{
    std::vector<juce::Component*> result;

    for (const auto& entry : selection)
        if (auto* component = entry.get())
            result.push_back (component);

    return result;
}

// Rounds a move to whole grid steps, away from zero once the remainder exceeds g / divisor. With g
// = 100 and divisor = 4 the limit is 25: 120 gives 100, 130 gives 200 and -130 gives -200. A
// divisor of 0 or less makes any remainder round outwards.
int MultiComponentDragger::snapToGrid (int dx, int g, int divisor) noexcept
{
    // Below one pixel per beat there is no step to snap to: the move is by pixels.
    if (g < 1)
        return dx;

    const int half = divisor > 0 ? g / divisor : 0;
    const int remainder = dx % g;

    if (dx > 0)
        return remainder > half ? dx + (g - remainder) : dx - remainder;

    return -remainder > half ? dx - (g + remainder) : dx - remainder;
}

void MultiComponentDragger::handleMouseDown (juce::Component* component, const juce::MouseEvent& e)
{
    if (component == nullptr)
        return;

    if (! isSelected (component))
    {
        if (! (e.mods.isShiftDown() || e.mods.isCommandDown()))
            deselectAll();

        setSelected (component, true);
        // Tells the release that this press did the selecting, so it must not toggle the component
        // off again.
        justSelected = true;
    }

    pressPoint = e.getEventRelativeTo (component).getPosition();
    draggedComponent = component;
    totalDelta = {};
    component->repaint();
}

void MultiComponentDragger::handleMouseDrag (const juce::MouseEvent& e)
{
    if (draggedComponent == nullptr)
        return;

    if (! dragging)
    {
        if (e.getDistanceFromDragStart() < minimumDragDistance)
            return;

        dragging = true;
    }

    // Measured inside the component, which moves along, so this is only the distance still to go:
    // grabbed at x = 10 and now at 35 gives 25, and after that move it reads 0.
    auto delta = e.getEventRelativeTo (draggedComponent).getPosition() - pressPoint;
    const auto selected = getSelectedComponents();

    if (keepInParent && draggedComponent->getParentComponent() != nullptr)
    {
        juce::Rectangle<int> area;

        for (auto* component : selected)
            area = area.isEmpty() ? component->getBounds() : area.getUnion (component->getBounds());

        const auto parent = draggedComponent->getParentComponent()->getLocalBounds();
        const auto moved = area + delta;

        // The selection is limited as one block: a left edge at 30 with a delta of -50 would land
        // at -20, so the delta becomes -30.
        if (moved.getX() < 0) delta.x -= moved.getX();
        if (moved.getY() < 0) delta.y -= moved.getY();
        if (moved.getRight() > parent.getWidth()) delta.x -= moved.getRight() - parent.getWidth();
        if (moved.getBottom() > parent.getHeight()) delta.y -= moved.getBottom() - parent.getHeight();
    }

    if (e.mods.isAltDown())
        return;

    if (! e.mods.isShiftDown())
        delta.x = snapToGrid (delta.x, grid, gridDivisor);

    // Cancels the vertical travel so far: a total of 5 gives -5, back to the starting row.
    if (horizontalOnly)
        delta.y = -totalDelta.y;

    if (selected.size() >= 2)
    {
        const auto before = draggedComponent->getPosition();
        draggedComponent->setTopLeftPosition (before + delta);
        // The others follow the distance really moved, read back in case the move was adjusted,
        // which keeps their spacing.
        const auto actual = draggedComponent->getPosition() - before;

        for (auto* component : selected)
            if (component != draggedComponent)
                component->setTopLeftPosition (component->getPosition() + actual);

        totalDelta += actual;
    }
    else
    {
        for (auto* component : selected)
            component->setTopLeftPosition (component->getPosition() + delta);

        totalDelta += delta;
    }
}

void MultiComponentDragger::handleMouseUp (juce::Component* component, const juce::MouseEvent&)
{
    // A drag keeps the selection; only a plain click on a component selected earlier deselects it.
    if (dragging)
        dragging = false;
    else if (! justSelected && isSelected (component))
        setSelected (component, false);

    justSelected = false;

    if (component != nullptr)
        component->repaint();
}
