#pragma once

#include "project/RegionAudioEdit.h"

/** Undoable normalisation of the audio region under the play position of the
    arrangement's current track: one gain for all channels so the loudest
    sample reaches 1.0. Redo normalises the region first acted on again (not
    whatever lies under the play position by then); a region deleted since
    makes perform and undo answer false. Message thread. */
class NormalizeRegionAction : public juce::UndoableAction
{
public:
    explicit NormalizeRegionAction (TrackNavigator* navigator);

    bool perform() override;
    bool undo() override;

    /** The audio scaled to a peak of 1.0, or null when it is silent or already there. */
    static AudioRegion::Audio normalised (const juce::AudioBuffer<float>& audio);

private:
    TrackNavigator* navigator;
    RegionAudioEdit edit;
};
