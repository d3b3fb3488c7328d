#pragma once

#include "engine/VolumeAdjustable.h"
#include "graph/Module.h"

class TrackNavigator;

/** The bridge between an arrangement track and the patch: the track's audio
    or MIDI enters the graph here, and a track's recording leaves it here.
    Built on the message thread with the arrangement it belongs to. */
class TrackIn : public Module,
                public VolumeAdjustable
{
public:
    /** trackType (0 audio, 1 MIDI, 2 instrument) is not used: the type is
        taken from the track bound later. navigator must not be null. */
    TrackIn (int trackType, TrackNavigator* navigator, double sampleRateToUse, int bufferSizeToUse);
    ~TrackIn() override;

    /** The volume value follows, then the volume is stored and the strip told. */
    void setVolume (float newVolume) override;

    /** Takes the event over and, doing nothing with it yet, deletes it. */
    void eventReceived (Event* event) override;

    void configurePins() override;
    juce::String getCategory() override;

    TrackNavigator* getNavigator() const noexcept { return navigator; }

    int type = 0;  // of the bound track; 0 until one is bound

private:
    TrackNavigator* const navigator;
    VolumeProperty volumeProperty { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackIn)
};
