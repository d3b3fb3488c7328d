/*
 * Moves a module back to where it stood before an edit or forward to where the edit put it,
 * keeping screen bounds and stored position in step.
 */
#include "graph/ModulePlacement.h"

#include "graph/Module.h"

ModulePlacement::ModulePlacement (Module& moduleToPlace, bool onControlSurface,
                                  juce::Point<int> beforeEdit, juce::Point<int> afterEdit)
    : module (&moduleToPlace), controlSurface (onControlSurface), before (beforeEdit), after (afterEdit)
{
}

Module* ModulePlacement::getModule() const noexcept
{
    return module.getComponent();
}

void ModulePlacement::restoreBefore() const
{
    placeAt (before);
}

void ModulePlacement::applyAfter() const
{
    placeAt (after);
}

void ModulePlacement::placeAt (juce::Point<int> position) const
{
    auto* target = module.getComponent();

    // The watched pointer becomes null once the module is deleted, so the record does nothing.
    if (target == nullptr)
        return;

    target->setBounds (position.x, position.y, target->getWidth(), target->getHeight());

    if (controlSurface)
    {
        // Both points change together, so they agree after undo and redo.
        target->uiPosition = position;
        target->uiDragOrigin = position;
    }
    else
    {
        target->patchPosition = position;
    }
}
