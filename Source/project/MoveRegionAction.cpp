#include "project/MoveRegionAction.h"

MoveRegionAction::MoveRegionAction (Region* regionToMove, juce::int64 oldStartSample, juce::int64 newStartSample)
    : region (regionToMove), oldStart (oldStartSample), newStart (newStartSample)
{
}

bool MoveRegionAction::perform() { return moveTo (newStart); }
bool MoveRegionAction::undo()    { return moveTo (oldStart); }

bool MoveRegionAction::moveTo (juce::int64 start)
{
    auto* target = region.getComponent();

    if (target == nullptr)
        return false;

    target->setSampleOffset (start, true, true, true);  // hands playback the new start
    target->setZoom (target->zoom);   // moves the component to the new start
    return true;
}
