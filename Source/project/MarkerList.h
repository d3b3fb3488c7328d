#pragma once

#include "project/PublishedSnapshot.h"
#include "project/TimelineMarker.h"

#include <atomic>
#include <memory>
#include <vector>

/** The arrangement's markers, kept sorted by position, with the copy that
    the transport reads while it plays.

    Message thread: every change edits the list and publishes a new immutable
    copy (positions, loop flags and one repeat counter per marker); the old
    copy is freed on the message thread once no reader can still see it.
    Audio and export threads: read the published copy and count its repeat
    counters down, without a lock. A marker keeps its counter across edits
    of the list (each marker has a key the copy carries); a marker added
    while playing starts with none left, as its record says. */
class MarkerList
{
public:
    /** One marker as the transport reads it. */
    struct Entry
    {
        double position = 0.0;   // seconds
        bool loop = false;
        juce::uint32 key = 0;
    };

    struct Playback
    {
        std::vector<Entry> entries;                          // in list order
        std::unique_ptr<std::atomic<int>[]> repeatsLeft;     // one per entry, counted down by the transport
    };

    static constexpr int reservedMarkers = 64;

    MarkerList();

    const std::vector<TimelineMarker>& getMarkers() const noexcept { return markers; }
    int size() const noexcept { return (int) markers.size(); }
    bool isValidIndex (int index) const noexcept { return juce::isPositiveAndBelow (index, size()); }

    /** Adds a copy and sorts; false (nothing added) for a position that is not finite or before the start. */
    bool add (const TimelineMarker& marker);
    void clear();
    /** Removes the first marker within 1e-6 s of seconds; false when none is that near. */
    bool removeAt (double seconds);
    bool erase (int index);
    /** Moves a marker and sorts again; returns the index it now has (the first
        within 1e-9 s of its new position), or -1 for a bad index or position. */
    int move (int index, double seconds);
    bool setName (int index, const juce::String& name);
    bool setType (int index, TimelineMarker::Type type);
    bool setLoopRepeats (int index, int repeats);

    /** Start of playback: each loop marker gets its loopRepeats again, every other none. */
    void rearm() noexcept;
    /** What the transport has left of a marker's repeats (message thread). */
    int getRepeatsLeft (int index) const noexcept;

    /** The copy the transport reads; any thread may hold a Reader of it. */
    PublishedSnapshot<Playback>& getPlayback() noexcept { return playback; }

private:
    void sortAndPublish();
    void publish();

    std::vector<TimelineMarker> markers;
    std::vector<juce::uint32> keys;   // parallel to markers
    juce::uint32 nextKey = 1;
    PublishedSnapshot<Playback> playback;

    JUCE_DECLARE_NON_COPYABLE (MarkerList)
};
