/*
 * Checks the arithmetic that decides where regions land and how long they are. Drag distances and
 * resize bounds are in pixels, while grid steps, free gaps and lengths are in samples. Most checks
 * call static functions with a table of inputs and need no project. The region start test is the
 * exception: it sets the buffer size in the Project singleton and so runs with a temporary home.
 */
#include "Support/TemporaryHome.h"

#include "project/MidiRegion.h"
#include "project/MultiComponentDragger.h"
#include "project/Project.h"
#include "project/RegionPlacement.h"
#include "project/ResizeConstrainer.h"

#include <gtest/gtest.h>

struct SnapCase { int dx; int grid; int expected; };

class DraggerSnap : public ::testing::TestWithParam<SnapCase> {};

TEST_P (DraggerSnap, SnapsPastAQuarterCellToTheNextLine)
{
    const auto& c = GetParam();
    // The last argument divides the grid cell into the part a drag must exceed: 20 / 4 = 5 pixels.
    EXPECT_EQ (MultiComponentDragger::snapToGrid (c.dx, c.grid, 4), c.expected) << c.dx << " on " << c.grid;
}

// Six pixels pass the threshold and five do not, alike in both directions. Further out only the
// remainder counts: 47 is two cells and 7, so it goes on to 60, while 25 leaves exactly 5 and
// stays at 20.
INSTANTIATE_TEST_SUITE_P (Steps, DraggerSnap, ::testing::Values (
    SnapCase { 6, 20, 20 }, SnapCase { 5, 20, 0 }, SnapCase { -6, 20, -20 }, SnapCase { -5, 20, 0 },
    SnapCase { -25, 20, -20 }, SnapCase { 25, 20, 20 }, SnapCase { 47, 20, 60 },
    SnapCase { 7, 0, 7 }, SnapCase { -3, -4, -3 }));   // no grid: whole pixels

struct GridCase { float zoom; bool shift; double step; };

class MusicalGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P (MusicalGrid, IsABarBelowZoom100AndABeatFromThere)
{
    const auto& c = GetParam();
    // At 120 BPM and 44100 Hz a beat lasts 22050 samples and a bar of four 88200. The shift flag
    // divides either step by four, and 5512.5 is why the step is not an integer.
    EXPECT_DOUBLE_EQ (RegionPlacement::gridStep (44100.0, 120.0, c.zoom, c.shift), c.step);
}

INSTANTIATE_TEST_SUITE_P (At120Bpm, MusicalGrid, ::testing::Values (
    GridCase { 40.0f, false, 88200.0 }, GridCase { 99.9f, false, 88200.0 }, GridCase { 100.0f, false, 22050.0 },
    GridCase { 40.0f, true, 22050.0 }, GridCase { 100.0f, true, 5512.5 }));

TEST (MusicalGrid, WithoutRateOrTempoLeavesPositionsAlone)
{
    EXPECT_EQ (RegionPlacement::gridStep (0.0, 120.0, 40.0f, false), 0.0);
    EXPECT_EQ (RegionPlacement::gridStep (44100.0, 0.0, 40.0f, false), 0.0);
    EXPECT_EQ (RegionPlacement::snap (12345, 0.0), 12345);
    EXPECT_EQ (RegionPlacement::snap (130000, 88200.0), 88200);
    EXPECT_EQ (RegionPlacement::snap (8269, 5512.5), 11025);
}

struct FreeStartCase
{
    const char* what;
    juce::int64 t, length;
    std::vector<RegionPlacement::Span> others;
    juce::int64 expected;
};

class FreeStart : public ::testing::TestWithParam<FreeStartCase> {};

TEST_P (FreeStart, PlacesTheRegionOnTheNearerSideOrLeavesIt)
{
    const auto& c = GetParam();
    // The 123 is the fallback start, returned when the region does not fit. It matches no other
    // position in the table, so the result shows which path was taken.
    EXPECT_EQ (RegionPlacement::findFreeStart (c.t, c.length, c.others, 123), c.expected) << c.what;
}

// Spans are a start and a length, so { 10000, 5000 } ends at 15000. Going before it takes 10000 -
// 4000 = 6000. In the fourth case the gap from 5000 to 6000 cannot hold 3000 samples, and the
// fallback is returned although the lane is free from 11000 on.
INSTANTIATE_TEST_SUITE_P (Cases, FreeStart, ::testing::Values (
    FreeStartCase { "nothing in the way", 500, 100, {}, 500 },
    FreeStartCase { "overlaps the start of the next: before it", 8000, 4000, { { 10000, 5000 } }, 6000 },
    FreeStartCase { "overlaps its end: after it", 13000, 4000, { { 10000, 5000 } }, 15000 },
    FreeStartCase { "no gap holds it: stays", 4000, 3000, { { 0, 5000 }, { 6000, 5000 } }, 123 },
    FreeStartCase { "a gap between two holds it", 4000, 1000, { { 0, 4500 }, { 6000, 5000 } }, 4500 }));

TEST (RoomBeforeNext, IsTheDistanceToTheNearestLaterStart)
{
    EXPECT_EQ (RegionPlacement::roomBeforeNext (1000, { { 5000, 10 }, { 3000, 10 }, { 500, 10 } }), 2000);
    EXPECT_EQ (RegionPlacement::roomBeforeNext (1000, { { 1000, 10 } }), 0);
    // No later start gives -1, which keeps unlimited room apart from 0, where another region
    // starts at the same position.
    EXPECT_EQ (RegionPlacement::roomBeforeNext (1000, { { 500, 10 } }), -1);
}

// A count of 0 marks a text that must be refused, not a length of zero.
struct LengthCase { const char* text; juce::int64 samples; };

class LengthText : public ::testing::TestWithParam<LengthCase> {};

TEST_P (LengthText, ReadsBarsQuartersAndSixteenthsAt120Bpm)
{
    const auto& c = GetParam();
    const auto samples = Region::lengthFromText (c.text, 120.0, 44100.0);

    if (c.samples > 0)
    {
        ASSERT_TRUE (samples.has_value()) << c.text;
        EXPECT_EQ (*samples, c.samples) << c.text;
    }
    else
    {
        EXPECT_FALSE (samples.has_value()) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P (Texts, LengthText, ::testing::Values (
    LengthCase { "1.0.0", 88200 }, LengthCase { " 1 ", 88200 }, LengthCase { "0.2.1", 49613 },
    LengthCase { "0.0.1.9", 5513 }, LengthCase { "0.0.0", 0 }, LengthCase { "", 0 }, LengthCase { "x.y", 0 },
    LengthCase { "-1.0.0", 0 }));

TEST (LengthText, WritesWholeSixteenths)
{
    EXPECT_EQ (Region::lengthToText (88200, 120.0, 44100.0), "1.0.0");
    // The rounded 49613 is slightly more than nine sixteenths and must still be written as the
    // text it came from.
    EXPECT_EQ (Region::lengthToText (49613, 120.0, 44100.0), "0.2.1");
    EXPECT_EQ (Region::lengthToText (0, 120.0, 44100.0), "0.0.0");
    EXPECT_EQ (Region::lengthToText (88200, 0.0, 44100.0), "0.0.0");
}

using RegionStart = TemporaryHomeTest;

TEST_F (RegionStart, IsNeverNegativeAndAlignsToTheBufferWhenAsked)
{
    Project::getInstance()->bufferSize = 128;
    MidiRegion region (0, 1000, 44100.0, nullptr);

    region.setSampleOffset (-5, false, false, false);
    EXPECT_EQ (region.getStartPosition(), 0);

    region.setSampleOffset (300, true, false, true);
    // Aligning lowers 300 to 2 * 128 = 256, and the start held before the move remains available.
    EXPECT_EQ (region.getStartPosition(), 256);
    EXPECT_EQ (region.getPreviousStart(), 0);
}

TEST (ResizeConstrainerTest, CapsTheWidthAndKeepsTheRightEdgeWhenTheLeftMoves)
{
    ResizeConstrainer constrainer (100);
    juce::Rectangle<int> bounds (0, 0, 150, 20);
    constrainer.checkBounds (bounds, { 50, 0, 80, 20 }, {}, false, false, false, true);
    EXPECT_EQ (bounds.getWidth(), 100);

    // The left edge is being dragged, so the width of 110 is cut to 100 by moving that edge from
    // 20 to 30 while the right one stays at 130.
    bounds = { 20, 0, 110, 20 };
    constrainer.checkBounds (bounds, { 50, 0, 80, 20 }, {}, false, true, false, false);
    EXPECT_EQ (bounds.getX(), 30);
    EXPECT_EQ (bounds.getRight(), 130);

    // The left edge may not pass 0. With the right edge kept at 30, the width shrinks from 60 to
    // 30 instead of the region sliding right.
    bounds = { -30, 0, 60, 20 };
    constrainer.checkBounds (bounds, { 10, 0, 20, 20 }, {}, false, true, false, false);
    EXPECT_EQ (bounds.getX(), 0);
    EXPECT_EQ (bounds.getWidth(), 30);
}
