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

    target->setSampleOffset (start, true, true, true);
    target->setZoom (target->zoom);   // moves the component to the new start

    if (target->onPlaybackChanged)    // the track hands playback the new start at once
        target->onPlaybackChanged (*target);

    return true;
}
