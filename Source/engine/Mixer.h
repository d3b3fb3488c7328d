#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <vector>

class Track;

/** The mixer model: one channel record per strip of the mixer view, the master
    channel, the arrangement's tracks and the channels sorted by type.

    The message thread creates, deletes and edits channels and rebuilds the type
    lists (channels are added and removed only under the engine lock, while the
    audio callback cannot mix); the audio and export threads read the lists,
    volume, pan and mute and write the peaks. */
class Mixer : public juce::ChangeListener,
              public juce::ChangeBroadcaster
{
public:
    /** One channel of the mixer. Created by the mixer panel, owned by the Mixer.
        The fields the audio thread reads or writes are atomics. */
    struct Channel
    {
        enum Type
        {
            inputs = 0,   // device inputs (AudioIn)
            outputs = 1,  // device outputs (AudioOut) and tracks' outputs
            aux = 2,      // AuxOut
            master = 3,
            bus = 4       // BusOut
        };

        Channel() = default;
        Channel (int channelType, int stripId, const juce::String& channelName = {});

        std::atomic<double> volume { 1.0 };   // linear gain 0..1
        std::atomic<double> pan { 0.0 };      // -1 left .. +1 right
        std::atomic<float> peakLeft { 0.0f };  // written by the audio callback
        std::atomic<float> peakRight { 0.0f };
        std::atomic<bool> mute { false };
        std::atomic<bool> solo { false };      // shown by the strip; not read by the mixing stages
        juce::String name;                     // "Master" for the master channel
        int type = outputs;                    // a Type; other numbers belong to no type list
        int id = 0;                            // id of the strip that shows it; -1 for master

        JUCE_DECLARE_NON_COPYABLE (Channel)
    };

    /** Left and right gain of a pan position. */
    struct PanGains
    {
        float left = 0.0f;
        float right = 0.0f;
    };

    /** The mixer's constant-power pan law (p from -1 to +1), built on a fast
        sine approximation: pan 0 gives 0.707812 on both sides. */
    static PanGains getPanGains (double pan) noexcept;

    Mixer();
    ~Mixer() override;

    /** Refills the five type lists from the channel list, in its order. */
    void rebuildByType();

    /** Appends a channel (taking ownership) and rebuilds the type lists. */
    void addChannel (Channel* channel);

    /** Deletes every channel whose id is stripId and rebuilds the type lists;
        returns how many were deleted. */
    int removeChannels (int stripId);

    /** Deletes every channel and empties the lists (the patch clean-up). */
    void clearChannels();

    /** A change from a registered track remembers it as the last changed track
        and sends the mixer's own change message; other sources are ignored. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Registers a track of the arrangement: it joins the track list, and its
        change messages (given as broadcaster, since the track is one) mark it as
        the last changed track. The mixer registers itself on the broadcaster. */
    void addTrack (Track* track, juce::ChangeBroadcaster* trackBroadcaster);
    void removeTrack (Track* track);

    Channel* masterChannel = nullptr;  // owned; not in the channel list
    std::vector<Track*> tracks;        // not owned
    Track* lastChangedTrack = nullptr;
    std::vector<Channel*> channels;    // owned, in creation order

    std::vector<Channel*> inputs, outputs, aux, masterType, buses;

    JUCE_DECLARE_SINGLETON (Mixer, false)

private:
    struct TrackSource
    {
        Track* track;
        juce::ChangeBroadcaster* broadcaster;
    };

    std::vector<TrackSource> trackSources;

    JUCE_DECLARE_NON_COPYABLE (Mixer)
};
