#pragma once

#include "project/Region.h"

#include <juce_data_structures/juce_data_structures.h>

/** Undoable move of one region to a new start (samples). The region is not
    owned: when it has been deleted since (merged, removed, deleted with its
    track) perform and undo change nothing and answer false. Message thread. */
class MoveRegionAction : public juce::UndoableAction
{
public:
    MoveRegionAction (Region* region, juce::int64 oldStart, juce::int64 newStart);

    bool perform() override;
    bool undo() override;

private:
    bool moveTo (juce::int64 start);

    juce::Component::SafePointer<Region> region;
    juce::int64 oldStart, newStart;
};
