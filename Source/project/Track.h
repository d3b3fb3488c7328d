#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

/** An arrangement lane. This first form holds what the audio callback reads
    of a track: its type, its name and its sends to bus outputs; the lane's
    regions, automation and view come with the arrangement.

    The sends are edited on the message thread and read by the audio thread
    without a lock: they live in a fixed array whose entries are atomics, and
    a new entry is complete before the count that publishes it grows. */
class Track : public juce::Component,
              public juce::ChangeBroadcaster
{
public:
    enum Type { AUDIO = 0, MIDI = 1, INSTRUMENT = 2 };

    /** One send of the track to a bus: the BusOut module's index and the amount. */
    struct Send
    {
        juce::int64 busModuleIndex = 0;
        float amount = 0.0f;
    };

    static constexpr int maxSends = 64;

    explicit Track (Type trackType = AUDIO);

    Type getType() const noexcept { return type; }

    /** Appends a send (message thread); false when the track has maxSends already. */
    bool addSend (juce::int64 busModuleIndex, float amount);

    /** Removes the send at index, keeping the order of the others (message thread). */
    bool removeSend (int index);

    /** Sets a send's amount (any thread); an index out of range does nothing. */
    void setSendAmount (int index, float amount) noexcept;

    /** The number of sends and each send, in insertion order (any thread). */
    int getNumSends() const noexcept;
    Send getSend (int index) const noexcept;

private:
    struct SendSlot
    {
        std::atomic<juce::int64> busModuleIndex { 0 };
        std::atomic<float> amount { 0.0f };
    };

    Type type;
    std::array<SendSlot, maxSends> sends;
    std::atomic<int> numSends { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Track)
};
