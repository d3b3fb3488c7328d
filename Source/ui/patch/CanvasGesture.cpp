/*
 * Turns mouse presses, drags and releases on the canvas into selecting, moving, rubber-banding,
 * cable dragging and cable cutting. A press records the anchor point and, for the left button, a
 * provisional state; drag() measures from that anchor and may turn a move into a cable drag;
 * release() reports what the editor has to do and returns to Idle. Module lists and marks live in
 * the shared SelectionModel and its root, while this class holds the state of the current gesture.
 */
#include "ui/patch/CanvasGesture.h"

#include "graph/Connection.h"
#include "graph/Module.h"
#include "graph/Pin.h"
#include "graph/SelectionModel.h"
#include "ui/patch/CableGeometry.h"

#include <algorithm>

namespace
{
    juce::Point<float> toFloat (juce::Point<int> p) { return p.toFloat(); }

    // Has to be checked before startOf() or endOf(), which dereference all four pointers.
    bool hasBothEnds (const Connection* cable)
    {
        return cable != nullptr && cable->sourceModule != nullptr && cable->targetModule != nullptr
            && cable->sourcePin != nullptr && cable->targetPin != nullptr;
    }

    juce::Point<float> startOf (const Connection& cable)
    {
        return CableGeometry::cableEnd (*cable.sourceModule, *cable.sourcePin).toFloat();
    }

    juce::Point<float> endOf (const Connection& cable)
    {
        return CableGeometry::cableEnd (*cable.targetModule, *cable.targetPin).toFloat();
    }
}

CanvasGesture::CanvasGesture (SelectionModel& selectionToUse)
    : selection (selectionToUse)
{
}

Module* CanvasGesture::pressLeft (juce::Point<int> p, bool shift)
{
    mouseDownPosition = lineStart = lineEnd = p;
    leftButtonDown = true;
    selectionRect = { p.x, p.y, 0, 0 };

    // A pin mark left from an earlier gesture would make findCableSource() turn the next drag of
    // its module into a cable drag.
    clearPinMarks();
    selection.checkForConnectionSelect (p);

    const auto result = selection.checkForHitAndSelect (p, shift, true);
    Module* selected = nullptr;

    if (result != SelectionModel::nothingSelected)
    {
        dragState = MoveModules;
        selection.checkForPinSelection (p);
        selected = selection.getSelectedModule();
    }
    else
    {
        dragState = RubberBand;
    }

    selection.checkForConnectionSelect (p);
    return selected;
}

Connection* CanvasGesture::pressMiddle (juce::Point<int> p)
{
    mouseDownPosition = lineStart = lineEnd = p;
    // Set before any cable is looked for, so a stroke that begins on empty canvas cuts too.
    cutting = true;

    if (selection.root == nullptr || selection.root->connections == nullptr)
        return nullptr;

    const auto& cables = *selection.root->connections;

    // Runs backwards, so where cables lie close together the one latest in the list wins. The
    // distance is taken to the straight line between the ends, not to a drawn curve.
    for (auto it = cables.rbegin(); it != cables.rend(); ++it)
        if (hasBothEnds (*it)
            && CableGeometry::distanceToSegment (toFloat (p), startOf (**it), endOf (**it)) <= cableHitDistance)
            return *it;

    return nullptr;
}

Module* CanvasGesture::pressRight (juce::Point<int> p, bool shift)
{
    mouseDownPosition = lineStart = lineEnd = p;
    selection.checkForHitAndSelect (p, shift, false);
    selection.checkForConnectionSelect (p);
    selection.checkForPinSelection (p);
    return selection.getSelectedModule();
}

std::vector<Connection*> CanvasGesture::drag (juce::Point<int> p, bool locked)
{
    lastPointerPosition = p;
    dragDistance = p - mouseDownPosition;
    lineEnd = lineStart + dragDistance;

    std::vector<Connection*> crossed;

    if (cutting)
    {
        if (selection.root != nullptr && selection.root->connections != nullptr)
        {
            const auto& cables = *selection.root->connections;

            // The stroke is tested from the press point, not from the previous pointer position,
            // so each call returns the cables crossed by the whole line so far.
            for (auto it = cables.rbegin(); it != cables.rend(); ++it)
                if (hasBothEnds (*it)
                    && CableGeometry::segmentsIntersect (startOf (**it), endOf (**it), toFloat (mouseDownPosition), toFloat (p)))
                    crossed.push_back (*it);
        }

        return crossed;
    }

    if (selection.root == nullptr)
        return crossed;

    // Must come before the move below: a marked pin on a selected module changes the state to
    // DragCable, which keeps the modules in place.
    if (dragState != RubberBand)
        findCableSource();

    // With a locked canvas or during a cable drag, the second branch looks for a pin at the
    // pointer instead.
    if (dragState == MoveModules && ! locked)
        moveSelection();
    else if (hasUnselectedChild())
        selection.checkForPinSelection (p);

    if (dragState == RubberBand)
        growRubberBand (p);

    return crossed;
}

CanvasGesture::Release CanvasGesture::release (bool leftReleased, bool middleReleased)
{
    Release result;

    if (leftReleased)
        leftButtonDown = false;

    if (middleReleased)
        cutting = false;

    if (dragState == DragCable && cableSource != nullptr && selection.root != nullptr)
    {
        // The gesture remembers only the pin, so the module that owns it is looked up among the
        // root's children.
        for (auto* module : *selection.root->modules)
        {
            if (std::find (module->pins.begin(), module->pins.end(), cableSource) != module->pins.end())
            {
                result.connectFrom = module;
                break;
            }
        }
    }

    // A click that did not move anything is no edit.
    if (dragState == MoveModules && dragDistance != juce::Point<int>())
        result.moveSelection = true;

    lineEnd = {};
    // The press methods do not reset the distance, so clearing it here is what lets a following
    // click without a drag count as no move.
    dragDistance = {};
    dragState = Idle;
    cableSource = nullptr;
    return result;
}

void CanvasGesture::clearPinMarks()
{
    if (selection.root == nullptr)
        return;

    for (auto* module : *selection.root->modules)
    {
        for (auto* pin : module->pins)
        {
            if (pin != nullptr && pin->selected)
            {
                pin->selected = false;
                pin->sendChangeMessage();
            }
        }
    }
}

void CanvasGesture::findCableSource()
{
    // A later selected child overrides an earlier one.
    for (auto* module : *selection.root->modules)
    {
        if (! module->selected)
            continue;

        for (auto* pin : module->pins)
        {
            if (pin != nullptr && pin->selected)
            {
                // The line now starts at the pin's centre instead of the press point, and its end
                // keeps the same offset from the pointer. Pressed at (103, 72) with the centre at
                // (105, 75), a drag by (50, 20) ends the line at (155, 95) while the pointer is at
                // (153, 92).
                lineStart = CableGeometry::pinCentre (*module, *pin);
                lineEnd = lineStart + dragDistance;
                cableSource = pin;
                dragState = DragCable;
                // Leaves only the pin loop: the first marked pin of a module counts, but later
                // modules are still examined.
                break;
            }
        }
    }
}

void CanvasGesture::moveSelection()
{
    const bool controlSurface = selection.layer == 1;

    for (auto* module : *selection.root->modules)
    {
        if (! module->selected)
            continue;

        const bool hasMarkedPin = std::any_of (module->pins.begin(), module->pins.end(),
                                               [] (const Pin* pin) { return pin != nullptr && pin->selected; });

        if (hasMarkedPin)
            continue;

        // The base stays fixed during the drag and dragDistance is the total since the press, so
        // steps do not add up: from x = 40, distances 5 and then 8 give 45 and 48, not 53.
        const auto base = controlSurface ? module->uiDragOrigin : module->patchPosition;
        const auto corner = base + dragDistance;

        if (controlSurface)
            module->uiPosition = corner;

        module->setTopLeftPosition (corner);
    }
}

void CanvasGesture::growRubberBand (juce::Point<int> p)
{
    // Works for a drag in any direction: from (100, 80) to (60, 120) the band starts at (60, 80)
    // and measures 40 by 40.
    selectionRect = { juce::jmin (mouseDownPosition.x, p.x), juce::jmin (mouseDownPosition.y, p.y),
                      std::abs (dragDistance.x), std::abs (dragDistance.y) };

    // Shrinking the band deselects nothing.
    for (auto* module : *selection.root->modules)
    {
        // A module has to lie wholly inside the band. Skipping selected ones keeps them from
        // entering the list twice.
        if (module->selected || ! selectionRect.contains (module->getBounds()))
            continue;

        module->setSelected (true);
        takeDragOrigin (*module);
        selection.selectedModules.push_back (module);
    }
}

bool CanvasGesture::hasUnselectedChild() const
{
    const auto& children = *selection.root->modules;
    return std::any_of (children.begin(), children.end(), [] (const Module* m) { return ! m->selected; });
}

void CanvasGesture::takeDragOrigin (Module& module) const
{
    // Stores the same field that moveSelection() takes as its base for this layer, so the two must
    // be changed together.
    if (selection.layer == 1)
        module.uiDragOrigin = module.uiPosition;
    else
        module.patchPosition = module.getPosition();
}
