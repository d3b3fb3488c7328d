#pragma once

#include "project/MarkerList.h"

#include <atomic>

/** How the play position moves once per block: on by the frames rendered,
    wrapped into the loop range, and sent back at a loop marker while it has
    repeats left; seeks round down to the block size.

    The loop range is written on the message thread and read by the audio
    and export threads (atomics; a reader that sees a half-changed range gets
    a range the user had or is making, which only moves the wrap point).
    step() allocates nothing and takes no lock. */
class TransportStep
{
public:
    struct Outcome
    {
        int position = 0;
        /** The position wrapped or jumped: notes sounding now must end. */
        bool releaseNotes = false;
    };

    /** Rounds down to a multiple of blockSize, toward zero (-700 gives -512 for 512); unchanged for blockSize <= 0. */
    static juce::int64 snapToBlock (juce::int64 position, int blockSize) noexcept;

    /** Seconds to whole samples, truncated. A time that is a whole number of
        samples apart from rounding noise (a snapped ruler time) is not pushed
        one sample, and with it one block, early. */
    static juce::int64 toSamples (double seconds, double rate) noexcept;

    void setLoop (double startSeconds, double endSeconds, bool enabled) noexcept;
    void setLoopEnabled (bool enabled) noexcept { loopEnabled.store (enabled); }
    bool isLoopEnabled() const noexcept { return loopEnabled.load(); }
    double getLoopStart() const noexcept { return loopStart.load(); }
    double getLoopEnd() const noexcept { return loopEnd.load(); }

    /** The block step from old to requested (old plus the frames rendered):
        wrapped at the loop end and, while playing, sent back by the first
        loop marker crossed in (old, new] to the latest marker before it (or
        the start). Wraps and jumps land on the block grid. */
    Outcome step (int old, juce::int64 requested, bool playing, double rate, int blockSize,
                  PublishedSnapshot<MarkerList::Playback>* markers) const noexcept;

    /** A seek: rounded down and wrapped into the loop, no marker jump. */
    Outcome seek (juce::int64 requested, double rate, int blockSize) const noexcept;

private:
    Outcome wrap (juce::int64 position, double rate, int blockSize) const noexcept;

    std::atomic<bool> loopEnabled { false };
    std::atomic<double> loopStart { 0.0 }, loopEnd { 0.0 };
};
