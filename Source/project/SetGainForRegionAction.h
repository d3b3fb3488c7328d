#pragma once

#include "project/Region.h"

#include <juce_data_structures/juce_data_structures.h>

/** Undoable gain change of a region. The region is not owned; a deleted
    region makes perform and undo answer false. Message thread. */
class SetGainForRegionAction : public juce::UndoableAction
{
public:
    SetGainForRegionAction (Region* region, float oldGain, float newGain);

    bool perform() override;
    bool undo() override;

private:
    bool apply (float gain);

    juce::Component::SafePointer<Region> region;
    float oldGain, newGain;
};
