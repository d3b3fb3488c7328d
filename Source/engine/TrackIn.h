#pragma once

#include "engine/VolumeAdjustable.h"
#include "graph/Module.h"

#include <atomic>

class Track;
class TrackNavigator;

/** The bridge between an arrangement track and the patch. An audio track's
    regions play into the two audio outputs while the arrangement plays (or an
    export renders), and an armed track records its two audio inputs into the
    running take. A MIDI or instrument track's events arrive through
    eventReceived() and leave through the "G" output, filtered by the track's
    MIDI channel; events arriving at the "G" input are recorded into the
    track's MIDI region while it is armed.

    process() runs on the audio thread inside the engine lock, bounce() on the
    export thread; binding runs on the message thread (it takes the engine lock). */
class TrackIn : public Module,
                public VolumeAdjustable
{
public:
    /** trackType (0 audio, 1 MIDI, 2 instrument) is not used: the type is
        taken from the track bound later. navigator must not be null. */
    TrackIn (int trackType, TrackNavigator* navigator, double sampleRateToUse, int bufferSizeToUse);
    ~TrackIn() override;

    /** Binds a track (null unbinds): the module leaves the earlier track's
        listeners and joins the new one's. */
    void bindTrack (Track* track);
    Track* getTrack() const noexcept { return track.load(); }

    /** The track is going away: forget it without touching it. */
    void trackGone (Track* goingTrack);

    /** The volume value follows, then the volume is stored and the strip told. */
    void setVolume (float newVolume) override;

    void eventReceived (Event* event) override;
    void process() override;

    /** Renders the current block again for an export (audio tracks). */
    void bounce();

    void configurePins() override;
    juce::String getCategory() override;
    juce::Array<juce::PropertyComponent*>* getProperties() override;

    TrackNavigator* getNavigator() const noexcept { return navigator; }

    /** The constant-power gains of a pan position (exact sine and cosine) and
        the solo/mute gain of a track. */
    static std::pair<float, float> panGains (float pan) noexcept;
    static float audibility (const Track& track, bool anyTrackSoloed) noexcept;

    std::atomic<bool> bounceMode { false };
    int type = 0;  // of the bound track; 0 until one is bound

private:
    void playBlock (int numFrames);

    TrackNavigator* const navigator;
    std::atomic<Track*> track { nullptr };
    int recordIndex = 0;
    bool recordingStarted = false;
    VolumeProperty volumeProperty { *this };
    juce::Value trackValue;
    std::unique_ptr<juce::Value::Listener> trackListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackIn)
};
