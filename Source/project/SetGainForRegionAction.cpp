#include "project/SetGainForRegionAction.h"

SetGainForRegionAction::SetGainForRegionAction (Region* regionToChange, float gainBefore, float gainAfter)
    : region (regionToChange), oldGain (gainBefore), newGain (gainAfter)
{
}

bool SetGainForRegionAction::perform() { return apply (newGain); }
bool SetGainForRegionAction::undo()    { return apply (oldGain); }

bool SetGainForRegionAction::apply (float gain)
{
    auto* target = region.getComponent();

    if (target == nullptr)
        return false;

    target->setGain (gain);
    return true;
}
