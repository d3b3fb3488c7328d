#include "project/MarkerList.h"
#include "project/TransportStep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
TimelineMarker marker (double seconds, TimelineMarker::Type type, int repeats = 1)
{
    return TimelineMarker::at (seconds, {}, type, repeats);
}

/** Plays blocks of blockSize from 0 and returns each position the step jumped back to, in order. */
std::vector<int> playAndCollectJumps (const TransportStep& transport, MarkerList& markers, double rate, int blockSize,
                                      int numBlocks)
{
    std::vector<int> jumps;
    int position = 0;

    for (int i = 0; i < numBlocks; ++i)
    {
        const auto outcome = transport.step (position, (juce::int64) position + blockSize, true, rate, blockSize,
                                             &markers.getPlayback());

        if (outcome.position < position)
            jumps.push_back (outcome.position);

        position = outcome.position;
    }

    return jumps;
}
} // namespace

TEST (TransportStep, RoundsPositionsDownToTheBlockTowardZero)
{
    struct Case { juce::int64 requested; int blockSize; juce::int64 expected; };
    const Case cases[] = {
        { 1000, 512, 512 }, { -700, 512, -512 }, { 512, 512, 512 }, { 511, 512, 0 }, { 0, 512, 0 }, { 1000, 0, 1000 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TransportStep::snapToBlock (c.requested, c.blockSize), c.expected)
            << c.requested << " at block " << c.blockSize;
}

TEST (TransportStep, WrapsAtTheLoopEndOntoTheBlockGrid)
{
    // 1.0 s to 2.0 s at 48000 Hz with 512-sample blocks: S = 47616, E = 95744, L = 48128.
    TransportStep transport;
    transport.setLoop (1.0, 2.0, true);

    struct Case { int old; juce::int64 requested; int expected; bool release; };
    const Case cases[] = {
        { 95232, 95744, 47616, true },    // reaching the end
        { 95744, 96256, 48128, true },    // 47616 + (48640 mod 48128)
        { 94720, 95232, 95232, false },   // a block before the end plays on
        { 0, 512, 512, false },           // before the range: nothing to wrap
    };

    for (const auto& c : cases)
    {
        const auto outcome = transport.step (c.old, c.requested, true, 48000.0, 512, nullptr);
        EXPECT_EQ (outcome.position, c.expected) << "requested " << c.requested;
        EXPECT_EQ (outcome.releaseNotes, c.release) << "requested " << c.requested;
    }
}

TEST (TransportStep, ALoopWithoutLengthOrSwitchedOffNeverWraps)
{
    struct Case { double start, end; bool enabled; };
    const Case cases[] = {
        { 2.0, 1.0, true },      // end before start
        { 1.0, 1.0, true },      // empty
        { 1.0, 1.002, true },    // both ends in one block (47616)
        { 1.0, 2.0, false },     // switched off
    };

    for (const auto& c : cases)
    {
        TransportStep transport;
        transport.setLoop (c.start, c.end, c.enabled);
        const auto outcome = transport.step (200192, 200704, true, 48000.0, 512, nullptr);
        EXPECT_EQ (outcome.position, 200704) << c.start << " to " << c.end;
        EXPECT_FALSE (outcome.releaseNotes);
    }
}

TEST (TransportStep, ARulerTimeOnTheBlockGridIsNotPulledABlockEarly)
{
    // The ruler snaps loop ends to whole blocks in seconds; the product with
    // the rate must land on the block, not one sample (and one block) below.
    const double rate = 44100.0;
    const int blockSize = 512;

    for (int block = 1; block < 2000; ++block)
    {
        const double seconds = block * (blockSize / rate);
        ASSERT_EQ (TransportStep::snapToBlock (TransportStep::toSamples (seconds, rate), blockSize),
                   (juce::int64) block * blockSize) << "block " << block;
    }

    EXPECT_EQ (TransportStep::toSamples (std::numeric_limits<double>::quiet_NaN(), rate), 0);
    EXPECT_EQ (TransportStep::toSamples (1.0e12, rate), std::numeric_limits<int>::max());
}

TEST (TransportStep, ThePositionFollowsTheFramesRenderedAndSeeksRoundDown)
{
    // A device whose blocks differ from the project's block size neither stalls nor drifts.
    TransportStep transport;
    EXPECT_EQ (transport.step (0, 100, true, 44100.0, 512, nullptr).position, 100);
    EXPECT_EQ (transport.step (512, 1100, true, 44100.0, 512, nullptr).position, 1100);

    EXPECT_EQ (transport.seek (1000, 44100.0, 512).position, 512);
    EXPECT_EQ (transport.seek (-700, 44100.0, 512).position, -512);

    // A seek past the loop end wraps into the range like a step.
    transport.setLoop (1.0, 2.0, true);
    const auto wrapped = transport.seek (96300, 48000.0, 512);
    EXPECT_EQ (wrapped.position, 48128);
    EXPECT_TRUE (wrapped.releaseNotes);
}

TEST (TransportStep, ALoopMarkerRepeatsItsSectionThenPassesAndIsReArmedOnStart)
{
    // A loop marker with two repeats at 10 s and a normal marker at 4 s.
    const double rate = 44100.0;
    const int blockSize = 512;
    MarkerList markers;
    markers.add (marker (10.0, TimelineMarker::Loop, 2));
    markers.add (marker (4.0, TimelineMarker::Normal));
    markers.rearm();

    TransportStep transport;
    const int back = (int) TransportStep::snapToBlock ((juce::int64) (4.0 * rate), blockSize);   // 176128
    const int blocksFor = (int) (12.0 * rate / blockSize) * 3;

    EXPECT_EQ (playAndCollectJumps (transport, markers, rate, blockSize, blocksFor), (std::vector<int> { back, back }));
    EXPECT_EQ (markers.getRepeatsLeft (1), 0);

    // Without re-arming nothing jumps any more; a new start re-arms both repeats.
    EXPECT_TRUE (playAndCollectJumps (transport, markers, rate, blockSize, blocksFor).empty());
    markers.rearm();
    EXPECT_EQ (markers.getRepeatsLeft (1), 2);
    EXPECT_EQ (playAndCollectJumps (transport, markers, rate, blockSize, blocksFor), (std::vector<int> { back, back }));
}

TEST (TransportStep, LoopMarkersJumpOnlyWhilePlayingAndOncePerStep)
{
    const double rate = 44100.0;
    MarkerList markers;
    markers.add (marker (1.0, TimelineMarker::Loop, 4));
    markers.add (marker (1.005, TimelineMarker::Loop, 4));
    markers.rearm();
    TransportStep transport;

    struct Case { const char* what; bool playing; int expected; int repeatsLeftOfFirst; };
    const Case cases[] = {
        { "stopped (export or seek): crossing never jumps", false, 44544, 4 },
        { "playing: the first marker crossed jumps to the start (no earlier marker)", true, 0, 3 },
    };

    for (const auto& c : cases)
    {
        // One step crosses both markers (44100 and 44320).
        const auto outcome = transport.step (43520, 44544, c.playing, rate, 512, &markers.getPlayback());
        EXPECT_EQ (outcome.position, c.expected) << c.what;
        EXPECT_EQ (markers.getRepeatsLeft (0), c.repeatsLeftOfFirst) << c.what;
        EXPECT_EQ (markers.getRepeatsLeft (1), 4) << c.what;
    }
}

TEST (TransportStep, ALoopMarkerJumpsBackToTheLatestEarlierMarkerOfAnyType)
{
    const double rate = 44100.0;
    MarkerList markers;
    markers.add (marker (2.0, TimelineMarker::Normal));
    markers.add (marker (6.0, TimelineMarker::Loop, 1));   // earlier loop marker counts as a target too
    markers.add (marker (8.0, TimelineMarker::Loop, 1));
    markers.add (marker (9.0, TimelineMarker::Normal));    // after the crossing marker: not a target
    markers.rearm();

    TransportStep transport;
    const int at8 = (int) (8.0 * rate);
    const auto outcome = transport.step (at8 - 100, at8 + 600, true, rate, 512, &markers.getPlayback());
    EXPECT_EQ (outcome.position, (int) TransportStep::snapToBlock ((juce::int64) (6.0 * rate), 512));
    EXPECT_TRUE (outcome.releaseNotes);
}
