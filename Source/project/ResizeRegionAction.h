#pragma once

#include "project/Region.h"

#include <juce_data_structures/juce_data_structures.h>

/** Undoable edge resize of a region: its start, trim and length before and
    after. The region is not owned; a deleted region makes perform and undo
    answer false. Message thread. */
class ResizeRegionAction : public juce::UndoableAction
{
public:
    ResizeRegionAction (Region* region, Region::ResizeState before, Region::ResizeState after);

    bool perform() override;
    bool undo() override;

private:
    bool apply (const Region::ResizeState& state);

    juce::Component::SafePointer<Region> region;
    Region::ResizeState before, after;
};
