#pragma once

#include "project/Region.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

class Track;

/** Undoable split: swaps a region on its track for its two parts, selecting
    the parts (undo swaps back and selects the region). Whichever regions are
    off the track belong to the action; the same three regions travel back
    and forth. When the track or the region on it has been deleted since,
    perform and undo change nothing and answer false. Message thread. */
class SplitRegionAction : public juce::UndoableAction
{
public:
    /** The parts are handed over: the action owns them until the first perform. */
    SplitRegionAction (Track* track, Region* source, std::unique_ptr<Region> left, std::unique_ptr<Region> right);
    ~SplitRegionAction() override;

    bool perform() override;
    bool undo() override;

    bool ownsParts() const noexcept { return leftOff != nullptr; }

private:
    void selectOnly (Region* first, Region* second);

    juce::Component::SafePointer<Track> track;
    juce::Component::SafePointer<Region> source, left, right;
    std::unique_ptr<Region> sourceOff, leftOff, rightOff;   // the regions that are off the track
};
