/*
 * Checks how the marker list orders, refuses, moves and removes markers, and how it keeps the
 * repeat counts of loop markers. Edits go to the list, which publishes a snapshot for playback
 * that is read through a Reader. The counts live in that snapshot, so each edit has to carry them
 * over to the new order, while rearm fills them again from each marker's repeats.
 */
#include "project/MarkerList.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
TimelineMarker marker (double seconds, const juce::String& name, TimelineMarker::Type type = TimelineMarker::Normal,
                       int repeats = 1)
{
    return TimelineMarker::at (seconds, name, type, repeats);
}

juce::StringArray names (const MarkerList& list)
{
    juce::StringArray result;

    for (const auto& m : list.getMarkers())
        result.add (m.name);

    return result;
}

// Playback entries are matched to markers by position, so the result is only meaningful when no
// two markers share one.
juce::StringArray namesOfPlayback (MarkerList& list)
{
    const PublishedSnapshot<MarkerList::Playback>::Reader reader (list.getPlayback());
    juce::StringArray result;

    for (const auto& entry : reader->entries)
        for (const auto& m : list.getMarkers())
            if (m.position == entry.position)
                result.add (m.name);

    return result;
}
} // namespace

TEST (MarkerList, KeepsMarkersSortedAndPublishesTheSameOrder)
{
    MarkerList list;
    list.add (marker (5.0, "c"));
    list.add (marker (1.0, "a"));
    list.add (marker (3.0, "b"));

    EXPECT_EQ (names (list), juce::StringArray ({ "a", "b", "c" }));
    EXPECT_EQ (namesOfPlayback (list), juce::StringArray ({ "a", "b", "c" }));
}

TEST (MarkerList, RefusesPositionsThatAreNotFiniteOrBeforeTheStart)
{
    // NaN needs its own case because it compares false with everything, so a plain test for less
    // than zero lets it through.
    const double refused[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), -0.5 };
    MarkerList list;

    for (auto position : refused)
        EXPECT_FALSE (list.add (marker (position, "bad"))) << position;

    EXPECT_EQ (list.size(), 0);
    EXPECT_TRUE (list.add (marker (0.0, "start")));

    // A refused move returns -1 and leaves the marker where it was.
    EXPECT_EQ (list.move (0, std::numeric_limits<double>::quiet_NaN()), -1);
    EXPECT_EQ (list.getMarkers()[0].position, 0.0);
}

TEST (MarkerList, RemovesOnlyTheFirstMarkerWithinAMicrosecond)
{
    MarkerList list;
    list.add (marker (2.0, "first"));
    list.add (marker (2.0, "second"));
    list.add (marker (4.0, "far"));

    // 10 microseconds away, so outside the tolerance. The next call is half a microsecond away and
    // matches both markers at 2.0, yet removes one.
    EXPECT_FALSE (list.removeAt (2.00001));
    EXPECT_TRUE (list.removeAt (2.0000005));
    EXPECT_EQ (list.size(), 2);
    EXPECT_EQ (list.getMarkers()[1].name, "far");
    // Two markers are left, so 2 is the first index past the end.
    EXPECT_FALSE (list.erase (2));
    EXPECT_FALSE (list.erase (-1));
}

TEST (MarkerList, AMovedMarkerKeepsItsIndexFollowingItPastItsNeighbours)
{
    MarkerList list;
    list.add (marker (1.0, "a"));
    list.add (marker (2.0, "b"));
    list.add (marker (3.0, "c"));

    // From 1.0 to 2.5 passes b at 2.0 but not c at 3.0, so the new index is 1. The second move, to
    // 3.5, passes c as well.
    int index = list.move (0, 2.5);
    EXPECT_EQ (index, 1);
    EXPECT_EQ (list.getMarkers()[(size_t) index].name, "a");

    index = list.move (index, 3.5);
    EXPECT_EQ (index, 2);
    EXPECT_EQ (names (list), juce::StringArray ({ "b", "c", "a" }));
}

TEST (MarkerList, EditsWhilePlayingKeepTheCountsOfTheMarkersThatStay)
{
    MarkerList list;
    list.add (marker (4.0, "verse", TimelineMarker::Loop, 3));
    list.add (marker (8.0, "chorus", TimelineMarker::Loop, 2));
    // Fills the counts: 3 for the verse at index 0 and 2 for the chorus at index 1.
    list.rearm();

    {
        // The transport takes one repeat of the chorus.
        const PublishedSnapshot<MarkerList::Playback>::Reader reader (list.getPlayback());
        // Takes the chorus from 2 to 1 in the published snapshot itself. The reader's scope ends
        // before the next edit publishes a new one.
        reader->repeatsLeft[1].fetch_sub (1);
    }

    list.add (marker (1.0, "intro", TimelineMarker::Loop, 5));   // shifts every index
    EXPECT_EQ (list.getRepeatsLeft (0), 0);                        // new: none until the next start
    EXPECT_EQ (list.getRepeatsLeft (1), 3);
    EXPECT_EQ (list.getRepeatsLeft (2), 1);

    // From 8.0 to 0.5, ahead of the intro at 1.0. Its remaining count of 1 must travel with it to
    // index 0.
    EXPECT_EQ (list.move (2, 0.5), 0);                             // the chorus dragged to the front
    EXPECT_EQ (list.getRepeatsLeft (0), 1);

    list.setType (0, TimelineMarker::Normal);
    EXPECT_EQ (list.getRepeatsLeft (0), 0);

    list.rearm();
    EXPECT_EQ (list.getRepeatsLeft (0), 0);   // normal
    EXPECT_EQ (list.getRepeatsLeft (1), 5);   // intro
    EXPECT_EQ (list.getRepeatsLeft (2), 3);   // verse
    // The marker's own copy of the count is refilled too, not just the one in the snapshot.
    EXPECT_EQ (list.getMarkers()[2].repeatsLeft, 3);
}
