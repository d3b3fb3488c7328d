#include "project/ResizeRegionAction.h"

ResizeRegionAction::ResizeRegionAction (Region* regionToResize, Region::ResizeState stateBefore, Region::ResizeState stateAfter)
    : region (regionToResize), before (stateBefore), after (stateAfter)
{
}

bool ResizeRegionAction::perform() { return apply (after); }
bool ResizeRegionAction::undo()    { return apply (before); }

bool ResizeRegionAction::apply (const Region::ResizeState& state)
{
    auto* target = region.getComponent();

    if (target == nullptr)
        return false;

    target->applyResizeState (state);
    return true;
}
