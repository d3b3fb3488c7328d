/*
 * Turns mouse gestures on a framed box into moves of the box, of its sibling boxes or of a control
 * inside it, and writes the outcome into the modules. mouseDown picks dragTarget, mouseDrag moves
 * it and mouseUp stores the final position and clears it, so a null dragTarget means that no drag
 * is under way. A right click takes another path, through a menu to applyZOrderAction, which
 * reorders the child components and renumbers zIndex to match.
 */
#include "ui/patch/RootLevelGroup.h"

#include "graph/Module.h"

#include <algorithm>

// allGroups is kept by reference and must outlive this group. This group is not in it yet during
// construction, so it is read only in later drags.
RootLevelGroup::RootLevelGroup (Module& parentModuleToShow, Module* instrumentRootToUse,
                                const std::vector<std::unique_ptr<RootLevelGroup>>& allGroups)
    : juce::GroupComponent (parentModuleToShow.getName(), parentModuleToShow.getName()),
      parentModule (&parentModuleToShow), instrumentRoot (instrumentRootToUse), groups (allGroups)
{
    setColour (juce::GroupComponent::outlineColourId, juce::Colours::grey);
    setColour (juce::GroupComponent::textColourId, juce::Colours::white);
    constrainer.setMinimumSize (minimumWidth, minimumHeight);
    resizer = std::make_unique<juce::ResizableCornerComponent> (this, &constrainer);
    addAndMakeVisible (*resizer);
}

RootLevelGroup::~RootLevelGroup() = default;

void RootLevelGroup::setLocked (bool shouldBeLocked)
{
    locked = shouldBeLocked;
    resizer->setVisible (! locked);
    resizer->setInterceptsMouseClicks (! locked, false);
}

// GroupComponent lets clicks on its own area pass through by default; this makes the title and the
// empty space take presses, which dragging needs.
bool RootLevelGroup::hitTest (int, int)
{
    return true;
}

std::vector<Module*> RootLevelGroup::getControlsByZIndex() const
{
    std::vector<Module*> controls;

    // The resize corner is a child too; the cast leaves it out.
    for (auto* child : getChildren())
        if (auto* module = dynamic_cast<Module*> (child))
            controls.push_back (module);

    std::stable_sort (controls.begin(), controls.end(), [] (const Module* a, const Module* b) { return a->zIndex < b->zIndex; });
    return controls;
}

Module* RootLevelGroup::controlAt (const juce::MouseEvent& e) const
{
    if (e.eventComponent == this)
    {
        for (auto* child : getChildren())
            if (auto* module = dynamic_cast<Module*> (child); module != nullptr && module->getBounds().contains (e.getPosition()))
                return module;

        return nullptr;
    }

    // The press may have hit something nested inside a control, so the search climbs to the
    // nearest enclosing Module.
    for (auto* c = e.eventComponent; c != nullptr && c != this; c = c->getParentComponent())
        if (auto* module = dynamic_cast<Module*> (c))
            return module;

    return nullptr;
}

// Depends on dragTarget, so mouseUp must ask before clearing it. The modifier keys are read from
// each event, so pressing or releasing Ctrl during a drag changes the answer.
bool RootLevelGroup::movesInstrument (const juce::MouseEvent& e) const
{
    return dragTarget == this && instrumentRoot != nullptr
        && (e.mods.isCommandDown() || e.mods.isCtrlDown() || parentModule->isInstrument);
}

void RootLevelGroup::mouseDown (const juce::MouseEvent& e)
{
    // Handled before the lock is checked, so the stacking menu also opens in a locked group. The
    // call is deferred, and the group or the control may be deleted before it runs; hence the two
    // safe pointers.
    if (e.mods.isPopupMenu())
    {
        juce::Component::SafePointer<RootLevelGroup> group (this);
        juce::Component::SafePointer<Module> control (controlAt (e));

        if (control != nullptr)
            juce::MessageManager::callAsync ([group, control]
            {
                if (group != nullptr && control != nullptr)
                    group->showChildContextMenu (control.getComponent());
            });

        return;
    }

    // Presses on the controls are theirs; the group only hears them.
    if (e.eventComponent != this || locked)
        return;

    dragTarget = this;

    // The title strip always drags the box: a press at y 10 does so even over a control, while
    // from y 25 down a control that let the press through is dragged instead.
    if (e.getPosition().y >= titleHeight)
        for (auto* child : getChildren())
            if (auto* module = dynamic_cast<Module*> (child); module != nullptr && module->getBounds().contains (e.getPosition()))
            {
                dragTarget = module;
                break;
            }

    dragger.startDraggingComponent (dragTarget, e.getEventRelativeTo (dragTarget));
}

void RootLevelGroup::mouseDrag (const juce::MouseEvent& e)
{
    // Drags that began on a control are heard here as well, but mouseDown set no target for them.
    if (dragTarget == nullptr)
        return;

    // Taken before the move, so offset covers this event alone: going from (10, 10) to (14, 10)
    // shifts a sibling at (10, 85) to (14, 85).
    const auto before = getPosition();
    dragger.dragComponent (dragTarget, e.getEventRelativeTo (dragTarget), nullptr);

    if (movesInstrument (e))
    {
        const auto offset = getPosition() - before;

        for (auto& other : groups)
            if (other.get() != this && other->instrumentRoot == instrumentRoot)
                other->setTopLeftPosition (other->getPosition() + offset);
    }
}

void RootLevelGroup::mouseUp (const juce::MouseEvent& e)
{
    if (dragTarget == this)
    {
        // From here on RootLevelControls::build puts the box at this place instead of in its
        // column. A press and release without movement stores it too.
        parentModule->surfaceX = getX();
        parentModule->surfaceY = getY();

        if (movesInstrument (e))
            for (auto& other : groups)
                if (other.get() != this && other->instrumentRoot == instrumentRoot)
                {
                    other->parentModule->surfaceX = other->getX();
                    other->parentModule->surfaceY = other->getY();
                }
    }
    else if (auto* control = dynamic_cast<Module*> (dragTarget))
    {
        control->surfaceX = control->getX();
        control->surfaceY = control->getY();
    }

    dragTarget = nullptr;
}

void RootLevelGroup::resized()
{
    juce::GroupComponent::resized();

    if (resizer != nullptr)
    {
        resizer->setBounds (getWidth() - cornerSize, getHeight() - cornerSize, cornerSize, cornerSize);
        resizer->toFront (false);
    }

    // Also reached through setBounds in RootLevelControls::build, so the computed size is stored
    // even if the user never resizes the box.
    parentModule->surfaceWidth = getWidth();
    parentModule->surfaceHeight = getHeight();
}

void RootLevelGroup::showChildContextMenu (Module* control)
{
    juce::PopupMenu menu;
    menu.addItem (bringToFront, "Bring to Front");
    menu.addItem (bringForward, "Bring Forward");
    menu.addItem (sendBackward, "Send Backward");
    menu.addItem (sendToBack, "Send to Back");

    juce::Component::SafePointer<RootLevelGroup> group (this);
    juce::Component::SafePointer<Module> target (control);
    // Dismissing the menu gives 0, which applyZOrderAction rejects as out of range.
    const auto apply = [group, target] (int chosen)
    {
        if (group != nullptr && target != nullptr)
            group->applyZOrderAction (target.getComponent(), chosen);
    };

    if (chooseMenuItem)
        apply (chooseMenuItem (menu));
    else
        menu.showMenuAsync ({}, apply);
}

void RootLevelGroup::applyZOrderAction (Module* control, int action)
{
    if (action < bringToFront || action > sendToBack || control == nullptr)
        return;

    auto list = getControlsByZIndex();
    const auto found = std::find (list.begin(), list.end(), control);

    if (found == list.end())
        return;

    const int n = (int) list.size();
    const int place = (int) std::distance (list.begin(), found);
    int target = place;

    switch (action)
    {
        case bringToFront:  target = n - 1; break;
        case bringForward:  target = std::min (place + 1, n - 1); break;
        case sendBackward:  target = std::max (place - 1, 0); break;
        case sendToBack:    target = 0; break;
        default: break;
    }

    // Already at that end: child order and zIndex values stay untouched.
    if (target == place)
        return;

    // target is an index in the finished list. Bringing B forward in A B C D gives place 1 and
    // target 2: erasing leaves A C D, and inserting at 2 gives A C B D.
    list.erase (list.begin() + place);
    list.insert (list.begin() + target, control);

    // With the first at the back and each following one raised in turn, child order equals list
    // order. The resize corner is raised last so that no control covers it.
    list.front()->toBack();

    for (size_t k = 1; k < list.size(); ++k)
        list[k]->toFront (false);

    resizer->toFront (false);

    for (size_t k = 0; k < list.size(); ++k)
        list[k]->zIndex = (int) k;

    repaint();
}
