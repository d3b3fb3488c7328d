#include "project/MoveRegionAction.h"

#include "project/MidiRegion.h"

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

    // A MIDI region is read block by block, so its start stays on the block
    // grid; an audio region keeps the start its own snapping chose (a bar,
    // a beat), which is seldom a multiple of the block size.
    const bool alignToBlock = dynamic_cast<MidiRegion*> (target) != nullptr;
    target->setSampleOffset (start, true, true, alignToBlock);  // hands playback the new start
    target->setZoom (target->zoom);   // moves the component to the new start
    return true;
}
