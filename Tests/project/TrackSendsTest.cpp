/*
 * Exercises a track's list of sends, first from one thread and then from two. Sends are addressed
 * by position, so removing one moves the later ones down, and adding to a full list or removing at
 * a bad index answers false.
 */
#include "project/Track.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (TrackSends, KeepInsertionOrderThroughAddAndRemove)
{
    Track track;
    ASSERT_TRUE (track.addSend (10, 0.1f));
    ASSERT_TRUE (track.addSend (20, 0.2f));
    ASSERT_TRUE (track.addSend (30, 0.3f));

    // Removing index 1 of 10, 20, 30 closes the gap: bus 30 moves from index 2 to 1 and keeps its
    // amount.
    ASSERT_TRUE (track.removeSend (1));
    ASSERT_EQ (track.getNumSends(), 2);
    EXPECT_EQ (track.getSend (0).busModuleIndex, 10);
    EXPECT_EQ (track.getSend (1).busModuleIndex, 30);
    EXPECT_FLOAT_EQ (track.getSend (1).amount, 0.3f);

    EXPECT_FALSE (track.removeSend (2));
    EXPECT_FALSE (track.removeSend (-1));

    track.setSendAmount (0, 0.7f);
    EXPECT_FLOAT_EQ (track.getSend (0).amount, 0.7f);
}

TEST (TrackSends, AFullListRefusesMoreAndOutOfRangeReadsAreEmpty)
{
    Track track;
    for (int i = 0; i < Track::maxSends; ++i)
        ASSERT_TRUE (track.addSend (i, 1.0f));

    EXPECT_FALSE (track.addSend (1000, 1.0f));
    EXPECT_EQ (track.getNumSends(), Track::maxSends);
    EXPECT_EQ (track.getSend (Track::maxSends).busModuleIndex, 0);
    EXPECT_EQ (track.getSend (-1).amount, 0.0f);
}

TEST (TrackSends, AReaderOnAnotherThreadOnlySeesSendsThatWereAdded)
{
    // The audio thread reads while the message thread edits: every send it
    // sees must be one that was added (bus indices 1..8, amounts 0.5).
    Track track;
    std::atomic<bool> stop { false };
    std::atomic<int> badReads { 0 };

    std::thread reader ([&]
    {
        while (! stop.load())
        {
            for (int i = 0; i < track.getNumSends(); ++i)
            {
                // The writer may shrink the list between the count and this read. An empty send,
                // with bus 0, would count as bad, so a slot just given up must still read as a
                // send that was added.
                const auto send = track.getSend (i);
                if (send.busModuleIndex < 1 || send.busModuleIndex > 8 || send.amount != 0.5f)
                    ++badReads;
            }
        }
    });

    for (int round = 0; round < 2000; ++round)
    {
        for (int bus = 1; bus <= 8; ++bus)
            track.addSend (bus, 0.5f);
        while (track.getNumSends() > 0)
            track.removeSend (0);
    }

    // Must come before join, or the reader would loop on and join would never return.
    stop = true;
    reader.join();
    EXPECT_EQ (badReads.load(), 0);
}
