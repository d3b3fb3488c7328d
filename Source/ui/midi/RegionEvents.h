#pragma once

#include "project/MidiRegion.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

/** The MIDI editors' working copy of one region's event list, in the
    region's order, with a stable id for every event, so that a selection,
    an undo entry or a table row can name an event across edits.

    Edits change the copy; commit() hands the whole list to the region
    (MidiRegion::setMessageList), which refreshes its thumbnail and publishes
    a new immutable list for playback and export: nothing another thread
    reads is ever rewritten here. A change made to the region elsewhere (the
    other editor, recording, a script, a tempo change) is taken in by the
    next sync(): events that are still there keep their ids, changed or new
    ones get new ids, so an id whose event has gone simply finds nothing.

    The region is watched through a safe pointer: once it is deleted,
    getRegion() is null and every edit does nothing. Message thread only. */
class RegionEvents
{
public:
    using Id = juce::uint64;   // 0 names no event

    struct Event
    {
        Id id = 0;
        juce::MidiMessage message;
    };

    explicit RegionEvents (MidiRegion* region);

    MidiRegion* getRegion() const noexcept { return region.getComponent(); }
    /** The region's first visible sample, 0 without region. */
    double getSourceStart() const noexcept;

    /** Takes in what changed in the region since the last sync or commit. */
    void sync();
    /** Hands the copy to the region (no-op without region). */
    void commit();

    const std::vector<Event>& getEvents() const noexcept { return events; }
    int size() const noexcept { return (int) events.size(); }

    /** The list index of an event, or -1 when it has gone. */
    int indexOf (Id id) const;
    bool contains (Id id) const { return indexOf (id) >= 0; }
    /** The event's message for reading or changing in place (commit afterwards), or null. */
    juce::MidiMessage* find (Id id);
    const juce::MidiMessage* find (Id id) const;

    /** Appends a copy with a new id; returns the id. */
    Id append (const juce::MidiMessage& message);
    /** Appends a copy under a known id (an undo bringing an event back), or
        under a new id when that one is in use; returns the id used. */
    Id restore (Id id, const juce::MidiMessage& message);
    bool remove (Id id);
    /** Removes every event for which shouldRemove (message) holds; returns how many. */
    template <typename Predicate>
    int removeIf (Predicate&& shouldRemove)
    {
        const auto before = events.size();
        events.erase (std::remove_if (events.begin(), events.end(), [&] (const Event& e) { return shouldRemove (e.message); }),
                      events.end());
        indexDirty = true;
        return (int) (before - events.size());
    }
    /** Sorts the list by time stamp (events with equal times keep their order). */
    void sortByTime();

    /** The note-off paired with a note-on: among the events of the note-on's
        channel and number, the k-th note-on by time pairs with the k-th
        note-off by time (equal times in list order). 0 for anything else. */
    Id findNoteOff (Id noteOn) const;

    /** Every pairing at once, for the operations that pair many notes: the
        note-off id of each paired note-on id. */
    std::unordered_map<Id, Id> pairAll() const;

    /** Index-based form of pairAll for painting: for each list index the index
        of its paired note-off, -1 where the event is no paired note-on. */
    std::vector<int> pairAllByIndex() const;

    static bool isNoteOn (const juce::MidiMessage& m) noexcept  { return m.isNoteOn (false); }
    static bool isNoteOff (const juce::MidiMessage& m) noexcept { return m.isNoteOff (true); }

private:
    void adopt (const MidiRegion::Messages& list);
    void rebuildIndex() const;

    juce::Component::SafePointer<MidiRegion> region;
    std::vector<Event> events;
    MidiRegion::PlayableMessages lastSeen;
    Id nextId = 1;
    mutable std::unordered_map<Id, size_t> index;
    mutable bool indexDirty = true;
};
