/*
 * Keeps an editable copy of a region's messages under stable ids and works out which note-off
 * belongs to which note-on. sync compares the published list with lastSeen and lets adopt carry
 * the ids over by content; edits then change only the copy until commit sends the whole list back.
 * An edit therefore needs a sync before it and a commit before the next sync, or a list published
 * meanwhile replaces it. Positions are looked up through an index that is rebuilt on the first
 * lookup after events have moved. Pairing sorts its own items and leaves the order of events
 * alone.
 */
#include "ui/midi/RegionEvents.h"

#include <deque>
#include <string>

namespace
{
/** The bytes and the time of a message, as one key. */
std::string contentKey (const juce::MidiMessage& m)
{
    // The time stamp fills a fixed number of bytes at the front, so time and message bytes cannot
    // run into each other; the explicit lengths keep zero bytes, such as a velocity of 0.
    const auto time = m.getTimeStamp();
    std::string key (reinterpret_cast<const char*> (&time), sizeof (time));
    key.append (reinterpret_cast<const char*> (m.getRawData()), (size_t) m.getRawDataSize());
    return key;
}

bool sameContent (const juce::MidiMessage& a, const juce::MidiMessage& b)
{
    return a.getTimeStamp() == b.getTimeStamp() && a.getRawDataSize() == b.getRawDataSize()
        && std::memcmp (a.getRawData(), b.getRawData(), (size_t) a.getRawDataSize()) == 0;
}

// One number per channel and note, for note messages only: channel 2, note 60 gives 1 * 128 + 60 =
// 188.
int pairKey (const juce::MidiMessage& m) { return (m.getChannel() - 1) * 128 + m.getNoteNumber(); }

/** One note-on or note-off in the pairing sort. */
struct PairingItem
{
    int key;
    bool on;
    double time;
    int listIndex;

    bool operator< (const PairingItem& o) const noexcept
    {
        if (key != o.key)         return key < o.key;
        if (on != o.on)           return on;                 // note-ons of a key first
        if (time != o.time)       return time < o.time;
        return listIndex < o.listIndex;                      // equal times keep list order
    }
};
} // namespace

RegionEvents::RegionEvents (MidiRegion* regionToEdit)
    : region (regionToEdit)
{
    sync();
}

double RegionEvents::getSourceStart() const noexcept
{
    auto* r = getRegion();
    return r != nullptr ? (double) r->getSourceStartSample() : 0.0;
}

void RegionEvents::sync()
{
    auto* r = getRegion();

    if (r == nullptr)
        return;

    auto published = r->getPlayableMessages();

    // A null list never counts as unchanged, so the messages are read even while lastSeen is still
    // null, as it is in the constructor's sync.
    if (published == lastSeen && published != nullptr)
        return;

    lastSeen = std::move (published);
    adopt (r->getMessageList());
}

void RegionEvents::adopt (const MidiRegion::Messages& list)
{
    // The sizes are compared first because this form of std::equal reads as many events as list
    // has messages.
    if (list.size() == events.size()
        && std::equal (list.begin(), list.end(), events.begin(), [] (const juce::MidiMessage& m, const Event& e) { return sameContent (m, e.message); }))
        return;

    // Ids follow unchanged content wherever it moved; the k-th copy of equal
    // content keeps the k-th id that content had.
    std::unordered_map<std::string, std::deque<Id>> previous;

    for (const auto& e : events)
        previous[contentKey (e.message)].push_back (e.id);

    std::vector<Event> adopted;
    adopted.reserve (list.size());

    for (const auto& m : list)
    {
        Id id = 0;

        // Taking ids from the front hands them out in list order: if ids 1 and 2 both held content
        // A and the new list is A, B, then A keeps 1, B gets a new id and 2 finds nothing.
        if (auto found = previous.find (contentKey (m)); found != previous.end() && ! found->second.empty())
        {
            id = found->second.front();
            found->second.pop_front();
        }

        adopted.push_back ({ id != 0 ? id : nextId++, m });
    }

    events = std::move (adopted);
    indexDirty = true;
}

void RegionEvents::commit()
{
    auto* r = getRegion();

    if (r == nullptr)
        return;

    MidiRegion::Messages list;
    list.reserve (events.size());

    for (const auto& e : events)
        list.push_back (e.message);

    r->setMessageList (std::move (list));
    // Remembers the list this commit published, so that the next sync does not take it for a
    // change made elsewhere.
    lastSeen = r->getPlayableMessages();
}

// Const so that const lookups can call it, hence the mutable index. Rebuilding on demand lets
// several changes in a row share one pass.
void RegionEvents::rebuildIndex() const
{
    if (! indexDirty)
        return;

    index.clear();
    index.reserve (events.size());

    for (size_t i = 0; i < events.size(); ++i)
        index[events[i].id] = i;

    indexDirty = false;
}

int RegionEvents::indexOf (Id id) const
{
    if (id == 0)
        return -1;

    rebuildIndex();
    const auto found = index.find (id);
    return found != index.end() ? (int) found->second : -1;
}

// The pointer leads into the events vector: append, restore, remove, sorting or a sync that adopts
// a new list can invalidate it. Changing the message in place leaves id and index valid.
juce::MidiMessage* RegionEvents::find (Id id)
{
    const auto i = indexOf (id);
    return i >= 0 ? &events[(size_t) i].message : nullptr;
}

const juce::MidiMessage* RegionEvents::find (Id id) const
{
    const auto i = indexOf (id);
    return i >= 0 ? &events[(size_t) i].message : nullptr;
}

RegionEvents::Id RegionEvents::append (const juce::MidiMessage& message)
{
    const auto id = nextId++;
    events.push_back ({ id, message });

    // Appending moves no other event, so a valid index needs just one more entry; a dirty one is
    // left to the next rebuild.
    if (! indexDirty)
        index[id] = events.size() - 1;

    return id;
}

RegionEvents::Id RegionEvents::restore (Id id, const juce::MidiMessage& message)
{
    // An id from nextId upwards was never handed out here; accepting it would let a later append
    // give the same id to a second event.
    if (id == 0 || contains (id) || id >= nextId)
        return append (message);

    events.push_back ({ id, message });

    if (! indexDirty)
        index[id] = events.size() - 1;

    return id;
}

bool RegionEvents::remove (Id id)
{
    const auto i = indexOf (id);

    if (i < 0)
        return false;

    events.erase (events.begin() + i);
    // The events behind the erased one moved down a place, so their index entries no longer fit.
    indexDirty = true;
    return true;
}

void RegionEvents::sortByTime()
{
    std::stable_sort (events.begin(), events.end(),
                      [] (const Event& a, const Event& b) { return a.message.getTimeStamp() < b.message.getTimeStamp(); });
    indexDirty = true;
}

// Collects the note-ons and note-offs of the same channel and number, sorts each side and matches
// them by rank. The times of the two sides are not compared with each other.
RegionEvents::Id RegionEvents::findNoteOff (Id noteOn) const
{
    const auto at = indexOf (noteOn);

    if (at < 0 || ! isNoteOn (events[(size_t) at].message))
        return 0;

    const auto& on = events[(size_t) at].message;
    const int key = pairKey (on);
    std::vector<PairingItem> ons, offs;

    for (int i = 0; i < (int) events.size(); ++i)
    {
        const auto& m = events[(size_t) i].message;

        if (isNoteOn (m) && pairKey (m) == key)
            ons.push_back ({ key, true, m.getTimeStamp(), i });
        else if (isNoteOff (m) && pairKey (m) == key)
            offs.push_back ({ key, false, m.getTimeStamp(), i });
    }

    std::sort (ons.begin(), ons.end());
    std::sort (offs.begin(), offs.end());

    // The rank of the note-on selects the note-off: with note-ons at 0 and 100 and note-offs at 50
    // and 150, the one at 100 has rank 1 and gets 150. A rank beyond the note-offs has no partner.
    for (size_t k = 0; k < ons.size(); ++k)
        if (ons[k].listIndex == at)
            return k < offs.size() ? events[(size_t) offs[k].listIndex].id : 0;

    return 0;
}

std::vector<int> RegionEvents::pairAllByIndex() const
{
    std::vector<PairingItem> items;
    items.reserve (events.size());

    for (int i = 0; i < (int) events.size(); ++i)
    {
        const auto& m = events[(size_t) i].message;

        if (isNoteOn (m))
            items.push_back ({ pairKey (m), true, m.getTimeStamp(), i });
        else if (isNoteOff (m))
            items.push_back ({ pairKey (m), false, m.getTimeStamp(), i });
    }

    std::sort (items.begin(), items.end());
    std::vector<int> paired (events.size(), -1);

    // After sorting, each key forms one run, its note-ons in first..offsStart and its note-offs in
    // offsStart..end. The item at first belongs to its own run, so end moves past it and the loop
    // ends.
    for (size_t first = 0; first < items.size();)
    {
        auto offsStart = first;

        while (offsStart < items.size() && items[offsStart].key == items[first].key && items[offsStart].on)
            ++offsStart;

        auto end = offsStart;

        while (end < items.size() && items[end].key == items[first].key)
            ++end;

        // Stops at the shorter side: three note-ons and two note-offs give two pairs, and the last
        // note-on keeps -1.
        for (size_t k = 0; first + k < offsStart && offsStart + k < end; ++k)
            paired[(size_t) items[first + k].listIndex] = items[offsStart + k].listIndex;

        first = end;
    }

    return paired;
}

// Translates the index form into ids, so both forms share one pairing rule; the indices hold
// because events does not change in between.
std::unordered_map<RegionEvents::Id, RegionEvents::Id> RegionEvents::pairAll() const
{
    const auto paired = pairAllByIndex();
    std::unordered_map<Id, Id> result;
    result.reserve (paired.size() / 2);

    for (size_t i = 0; i < paired.size(); ++i)
        if (paired[i] >= 0)
            result[events[i].id] = events[(size_t) paired[i]].id;

    return result;
}
