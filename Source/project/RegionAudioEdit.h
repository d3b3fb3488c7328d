#pragma once

#include "project/AudioRegion.h"

#include <juce_data_structures/juce_data_structures.h>

class TrackNavigator;

/** What the fade and normalise actions share: picking the audio region under
    the play position of the current track, keeping the region's audio as it
    was, handing the region new audio and writing the kept audio back.

    The region's audio is an immutable buffer that playback reads through the
    track's snapshot; edits here always build a new buffer and hand it over
    with AudioRegion::setAudio, so the audio thread never sees a buffer that is
    being written. Message thread. */
class RegionAudioEdit
{
public:
    enum class PickFailure { none, noTrack, noRegion, notAudio, noAudio };

    struct Pick
    {
        AudioRegion* region = nullptr;
        PickFailure failure = PickFailure::none;
    };

    /** The first region of the current track containing its play position. */
    static Pick pick (TrackNavigator* navigator);

    /** Keeps the region's present audio (a reference: buffers are never written in place). */
    void keep (AudioRegion& region);

    /** Hands the region edited audio, keeping its extent, and marks it edited. */
    static void replaceAudio (AudioRegion& region, AudioRegion::Audio audio);

    /** Writes the kept audio back. When the region's audio has since been
        replaced by one of another shape, only the overlapping part is
        restored, so nothing is written past the shorter buffer. False when
        the region is gone or nothing was kept. */
    bool restore();

    AudioRegion* getRegion() const noexcept { return region.getComponent(); }
    bool hasRegion() const noexcept { return region != nullptr; }
    /** True once a region was picked, also when it has been deleted since. */
    bool wasPicked() const noexcept { return picked; }
    const AudioRegion::Audio& getKept() const noexcept { return kept; }

    void setRegion (AudioRegion* r) { region = r; picked = r != nullptr; }

private:
    juce::Component::SafePointer<AudioRegion> region;
    AudioRegion::Audio kept;
    bool picked = false;
};
