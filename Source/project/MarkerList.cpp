/*
 * Keeps the timeline markers in position order and hands the transport a separate snapshot of
 * them. An edit changes the two parallel vectors, markers and keys, and publishes a new snapshot
 * if it touched something the transport reads. The repeat counters live in the snapshot, so
 * publishing carries the running counts over by key.
 */
#include "project/MarkerList.h"

#include <algorithm>
#include <cmath>
#include <numeric>

MarkerList::MarkerList()
{
    markers.reserve (reservedMarkers);
    keys.reserve (reservedMarkers);
    // Publishes an empty snapshot, so a reader finds one before the first marker is added.
    publish();
}

bool MarkerList::add (const TimelineMarker& marker)
{
    if (! TimelineMarker::isUsablePosition (marker.position))
        return false;

    markers.push_back (marker);
    // The key stays with the marker through sorting and erasing, which its index does not.
    keys.push_back (nextKey++);
    sortAndPublish();
    return true;
}

void MarkerList::clear()
{
    markers.clear();
    keys.clear();
    publish();
}

bool MarkerList::removeAt (double seconds)
{
    for (int i = 0; i < size(); ++i)
        if (std::abs (markers[(size_t) i].position - seconds) < 1.0e-6)
            return erase (i);

    return false;
}

bool MarkerList::erase (int index)
{
    if (! isValidIndex (index))
        return false;

    markers.erase (markers.begin() + index);
    keys.erase (keys.begin() + index);
    publish();
    return true;
}

int MarkerList::move (int index, double seconds)
{
    if (! isValidIndex (index) || ! TimelineMarker::isUsablePosition (seconds))
        return -1;

    markers[(size_t) index].position = seconds;
    sortAndPublish();

    // Sorting may have moved the marker, so it is looked up by position. If another marker shares
    // that position, the first of them is returned.
    for (int i = 0; i < size(); ++i)
        if (std::abs (markers[(size_t) i].position - seconds) <= 1.0e-9)
            return i;

    return -1;
}

bool MarkerList::setName (int index, const juce::String& name)
{
    if (! isValidIndex (index))
        return false;

    // The snapshot holds no names, so nothing is published.
    markers[(size_t) index].name = name;
    return true;
}

bool MarkerList::setType (int index, TimelineMarker::Type type)
{
    if (! isValidIndex (index))
        return false;

    markers[(size_t) index].type = type;
    publish();
    return true;
}

bool MarkerList::setLoopRepeats (int index, int repeats)
{
    if (! isValidIndex (index))
        return false;

    // Not published: the count the transport is using stays, and the new number takes effect at
    // the next rearm.
    markers[(size_t) index].loopRepeats = repeats;
    return true;
}

void MarkerList::rearm() noexcept
{
    // The Reader holds the snapshot while its counters are reset in place; no new one is needed.
    const PublishedSnapshot<Playback>::Reader reader (playback);

    for (size_t i = 0; i < reader->entries.size() && i < markers.size(); ++i)
    {
        const auto& marker = markers[i];
        const int repeats = marker.type == TimelineMarker::Loop ? marker.loopRepeats : 0;
        markers[i].repeatsLeft = repeats;
        reader->repeatsLeft[i].store (repeats);
    }
}

int MarkerList::getRepeatsLeft (int index) const noexcept
{
    const auto* current = playback.getForWriter();

    if (current == nullptr || ! juce::isPositiveAndBelow (index, (int) current->entries.size()))
        return 0;

    return current->repeatsLeft[(size_t) index].load();
}

void MarkerList::sortAndPublish()
{
    // Sorts indices instead of markers so that the keys can follow. Positions 3, 1, 2 give the
    // order 1, 2, 0. The stable sort leaves markers at equal positions in their earlier order.
    std::vector<size_t> order (markers.size());
    std::iota (order.begin(), order.end(), size_t { 0 });
    std::stable_sort (order.begin(), order.end(),
                      [this] (size_t a, size_t b) { return markers[a].position < markers[b].position; });

    std::vector<TimelineMarker> sortedMarkers;
    std::vector<juce::uint32> sortedKeys;
    sortedMarkers.reserve (juce::jmax ((size_t) reservedMarkers, markers.size()));
    sortedKeys.reserve (sortedMarkers.capacity());

    for (auto i : order)
    {
        sortedMarkers.push_back (std::move (markers[i]));
        sortedKeys.push_back (keys[i]);
    }

    markers = std::move (sortedMarkers);
    keys = std::move (sortedKeys);
    publish();
}

void MarkerList::publish()
{
    const auto* previous = playback.getForWriter();
    auto next = std::make_unique<Playback>();
    next->entries.reserve (markers.size());
    // At least one counter is allocated, even for an empty list.
    next->repeatsLeft = std::make_unique<std::atomic<int>[]> (juce::jmax ((size_t) 1, markers.size()));

    for (size_t i = 0; i < markers.size(); ++i)
    {
        const auto& marker = markers[i];
        next->entries.push_back ({ marker.position, marker.type == TimelineMarker::Loop, keys[i] });

        // A marker the transport already counts keeps its count; a new one has what its record says.
        int left = marker.type == TimelineMarker::Loop ? marker.repeatsLeft : 0;

        if (previous != nullptr)
        {
            // Matched by key because indices shift when markers are added, moved or erased. A loop
            // marker changed to another type publishes 0, so changing it back leaves it at 0 until
            // rearm.
            for (size_t j = 0; j < previous->entries.size(); ++j)
            {
                if (previous->entries[j].key == keys[i])
                {
                    left = marker.type == TimelineMarker::Loop ? previous->repeatsLeft[j].load() : 0;
                    break;
                }
            }
        }

        next->repeatsLeft[i].store (left);
    }

    playback.publish (std::move (next));
}
