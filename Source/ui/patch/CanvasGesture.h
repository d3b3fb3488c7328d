#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

class Connection;
class Module;
class Pin;
class SelectionModel;

/** One pointer gesture on the patch canvas, from a press to its release:
    selecting with a click or a rubber band, moving the selection, dragging a
    cable from a pin, and cutting cables with the middle button. Works on the
    children of the selection model's root; says what the editor has to
    perform (connect, move, remove cables) instead of performing it, so that
    tests drive it without a window. Message thread only. */
class CanvasGesture
{
public:
    enum DragState
    {
        Idle = 0,
        RubberBand = 1,
        MoveModules = 3,
        DragCable = 4
    };

    /** What the release asks the editor to do. */
    struct Release
    {
        Module* connectFrom = nullptr;  // module holding the cable's source pin: connect its marked pin
        bool moveSelection = false;     // record the move of the selection as one undo step
    };

    explicit CanvasGesture (SelectionModel& selectionToUse);

    /** Left press at p. Clears every pin mark, selects (Shift adds) and marks
        the pin under p; a press on empty canvas starts a rubber band. Returns
        the selected module, null when none. */
    Module* pressLeft (juce::Point<int> p, bool shift);

    /** Middle press at p: cutting starts. Returns the topmost cable whose
        straight line passes within 15 pixels of p, null when none. */
    Connection* pressMiddle (juce::Point<int> p);

    /** Right press at p: selects the module under it (Shift adds) and marks
        pins and hovered cables. Returns the selected module. */
    Module* pressRight (juce::Point<int> p, bool shift);

    /** A drag step to p. While cutting, returns the cables (topmost first)
        whose straight line crosses the line from the press to p; the caller
        removes them. Otherwise moves the selection (not while locked), grows
        the rubber band or follows the dragged cable. */
    std::vector<Connection*> drag (juce::Point<int> p, bool locked);

    Release release (bool leftReleased, bool middleReleased);

    DragState dragState = Idle;
    bool leftButtonDown = false;
    bool cutting = false;
    juce::Point<int> mouseDownPosition, lineStart, lineEnd, dragDistance, lastPointerPosition;
    juce::Rectangle<int> selectionRect;
    Pin* cableSource = nullptr;

    static constexpr float cableHitDistance = 15.0f;

private:
    void clearPinMarks();
    void findCableSource();
    void moveSelection();
    void growRubberBand (juce::Point<int> p);
    bool hasUnselectedChild() const;
    void takeDragOrigin (Module& module) const;

    SelectionModel& selection;
};
