/*
 * Drives the time ruler without a window: the tests call its press, drag, release and menu-result
 * methods directly, then read back its state, its callbacks and its painted pixels. The fixture
 * records what the ruler reports, so a test can tell a change that is announced from one that
 * stays silent. Loop and marker drags follow the same order: pressAt picks the drag mode, dragTo
 * changes the ruler, and release sends the report. Positions are given in pixels and expected in
 * seconds, at 40 pixels per second, so x 80 is 2 s.
 */
#include "Support/MessageLoop.h"
#include "Support/TemporaryHome.h"
#include "Support/TestArtifacts.h"

#include "scripting/FastBus.h"
#include "ui/arrangement/TimeLine.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
/** A ruler 800 pixels wide at 40 pixels per second and 120 bpm (a beat is 20 pixels, a bar 80). */
class TimeLineTest : public TemporaryHomeTest
{
protected:
    // The pixel positions used below rest on this size and tempo. Both callbacks capture the
    // fixture and write to its members; googletest builds a new fixture for each test, so the
    // records start empty and the counter at zero.
    TimeLineTest()
    {
        ruler.setSize (800, 25);
        ruler.setTempo (120.0);
        ruler.onLoopChanged = [this] (double start, double end, bool enabled)
        {
            reported.push_back ({ start, end, enabled });
        };
        ruler.onMarkersChanged = [this] { ++markerChanges; };
    }

    static TimelineMarker marker (double seconds, const juce::String& name = "Marker",
                                  TimelineMarker::Type type = TimelineMarker::Normal, int repeats = 1)
    {
        return TimelineMarker::at (seconds, name, type, repeats);
    }

    // The image starts transparent and is painted in full, child components included. The old file
    // is deleted first because a FileOutputStream on an existing file writes at its end. The image
    // is returned even when the file can't be opened, so the pixel checks don't depend on the
    // disk.
    juce::Image paintAndSave (const juce::String& name)
    {
        juce::Image image (juce::Image::ARGB, ruler.getWidth(), ruler.getHeight(), true);
        juce::Graphics g (image);
        ruler.paintEntireComponent (g, true);

        const auto folder = getTestArtifactsFolder();
        folder.createDirectory();
        const auto file = folder.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);

        if (out.openedOk())
            juce::PNGImageFormat().writeImageToStream (image, out);

        return image;
    }

    struct Report { double start, end; bool enabled; };

    TimeLine ruler { 600.0 };
    // One entry for each onLoopChanged call, in order. Setters such as setLoopRange add nothing
    // here, so the size counts finished loop drags.
    std::vector<Report> reported;
    int markerChanges = 0;
};

// Compares channel by channel and ignores alpha. The channel values are promoted to int before the
// subtraction, so a negative difference is handled correctly by std::abs.
bool isNear (juce::Colour a, juce::Colour b, int tolerance = 12)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}
} // namespace

TEST (TimeLineText, SecondsToTimeDropsHoursAndPadsSeconds)
{
    // The hours are dropped, not carried into the minutes: 3725 s is 1 h 2 min 5 s and gives
    // "2:05".
    struct Case { int seconds; const char* text; };
    const Case cases[] = { { 0, "0:00" }, { 9, "0:09" }, { 65, "1:05" }, { 3599, "59:59" }, { 3600, "0:00" }, { 3725, "2:05" } };

    for (const auto& c : cases)
        EXPECT_EQ (TimeLine::secondsToTime (c.seconds), c.text) << c.seconds;
}

TEST_F (TimeLineTest, SnapsToSixteenthsThenToAudioBlocks)
{
    // 120 bpm: a sixteenth is 0.125 s; no device: blocks of 512 at 44100 Hz.
    const double block = 512.0 / 44100.0;
    // 0.3 s is 2.4 sixteenths and goes to 0.25 s. That is 21.53 blocks, so the result is 22
    // blocks, about 0.2554 s: the last rounding is to blocks, and the result may lie slightly off
    // the musical grid.
    EXPECT_NEAR (ruler.snapTime (0.3), block * std::round (0.25 / block), 1.0e-12);
    EXPECT_NEAR (ruler.snapTime (0.0624), 0.0, 1.0e-12);
    EXPECT_NEAR (ruler.getMinimumLoopLength(), 0.125, 1.0e-12);

    // With no tempo there is no sixteenth to measure by, so the minimum length falls back to one
    // audio block and doesn't become zero or infinite.
    ruler.setTempo (0.0);
    EXPECT_NEAR (ruler.getMinimumLoopLength(), block, 1.0e-12);
}

TEST_F (TimeLineTest, HitsTheNearestMarkerWithinSixPixelsAndTheLaterOneOnATie)
{
    ruler.addMarker (marker (2.0, "a"));    // x 80
    ruler.addMarker (marker (2.25, "b"));   // x 90

    struct Case { float x; int expected; };
    const Case cases[] = {
        { 86.0f, 1 },    // 6 from a, 4 from b
        { 84.0f, 0 },    // 4 from a, 6 from b
        { 85.0f, 1 },    // a tie: the later one
        { 73.0f, -1 },   // 7 pixels: no hit
        { 74.0f, 0 },    // exactly 6
        { 96.0f, 1 },
        { 97.0f, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ruler.markerAt (c.x), c.expected) << c.x;
}

TEST_F (TimeLineTest, WithLoopingOffALeftPressBesideAMarkerStartsNothing)
{
    ruler.addMarker (marker (2.0));
    // x 120 is 40 pixels from the marker at x 80, well outside its hit range, so with looping off
    // there is nothing to grab.
    ruler.pressAt (120.0f, false);
    EXPECT_EQ (ruler.getDragMode(), TimeLine::None);
    EXPECT_EQ (ruler.cursorAt (120.0f), juce::MouseCursor::NormalCursor);
    ruler.release();
    EXPECT_TRUE (reported.empty());
}

// The press sets both ends to the same snapped time and goes into LoopEnd mode, ready to pull the
// end out. Without a drag the minimum length isn't applied, so start and end stay exactly equal,
// which is why they are compared without a tolerance.
TEST_F (TimeLineTest, AClickWithoutMovementMakesAnEmptyRangeThatIsReportedButNotDrawn)
{
    ruler.setLoopEnabled (true);
    ruler.pressAt (400.0f, false);   // 10 s, on the grid
    EXPECT_EQ (ruler.getDragMode(), TimeLine::LoopEnd);
    ruler.release();

    ASSERT_EQ (reported.size(), 1u);
    EXPECT_NEAR (reported[0].start, ruler.snapTime (10.0), 1.0e-12);
    EXPECT_EQ (reported[0].start, reported[0].end);
    EXPECT_TRUE (reported[0].enabled);

    const auto image = paintAndSave ("timeline-empty-loop.png");
    EXPECT_FALSE (isNear (image.getPixelAt (400, 20), juce::Colours::green));
}

TEST_F (TimeLineTest, LoopDragsKeepTheMinimumLengthAndStayInside)
{
    ruler.setLoopEnabled (true);
    ruler.setLoopRange (2.0, 4.0);

    // The end dragged left of the start stops a sixteenth after it.
    ruler.pressAt (160.0f, false);
    EXPECT_EQ (ruler.getDragMode(), TimeLine::LoopEnd);
    // x 20 is 0.5 s, before the start at 2 s, so the end is held at 2 + 0.125 = 2.125 s. That is
    // no whole number of audio blocks, so the minimum length has the last word over the snapping.
    ruler.dragTo (20.0f);
    EXPECT_NEAR (ruler.getLoopEnd(), 2.125, 1.0e-9);
    ruler.release();

    // Moving the range keeps its span and stops at the start of the arrangement.
    ruler.setLoopRange (2.0, 4.0);
    // x 120 is 3 s, the middle of the range from x 80 to 160 and far from both edges, so the press
    // takes the whole range.
    ruler.pressAt (120.0f, false);
    EXPECT_EQ (ruler.getDragMode(), TimeLine::LoopMove);
    ruler.dragTo (-400.0f);
    EXPECT_NEAR (ruler.getLoopStart(), 0.0, 1.0e-9);
    EXPECT_NEAR (ruler.getLoopEnd(), 2.0, 1.0e-9);
    ruler.release();

    // Two releases gave two reports; the setLoopRange calls in between added none.
    ASSERT_EQ (reported.size(), 2u);
    EXPECT_NEAR (reported[1].end - reported[1].start, 2.0, 1.0e-9);

    // A shorter arrangement pulls the range inside, without a report.
    ruler.setLoopRange (590.0, 598.0);
    // The end is cut to 500 s. The start at 590 s would then lie behind it, so it goes to one
    // minimum length before the end: 500 - 0.125 = 499.875 s.
    ruler.setLength (500.0);
    EXPECT_EQ (ruler.getLoopEnd(), 500.0);
    EXPECT_NEAR (ruler.getLoopStart(), 499.875, 1.0e-9);
    EXPECT_EQ (reported.size(), 2u);
}

TEST_F (TimeLineTest, ARangeNarrowerThanTenPixelsIsGrabbedAtItsStart)
{
    ruler.setLoopEnabled (true);
    ruler.setLoopRange (2.0, 2.2);   // 80 to 88
    // x 84 is 4 pixels from either edge, so distance alone can't decide. The start wins in such a
    // narrow range.
    ruler.pressAt (84.0f, false);
    EXPECT_EQ (ruler.getDragMode(), TimeLine::LoopStart);
}

// Markers are kept sorted by position, so the dragged one changes its index as it passes others.
// The ruler has to update its drag index with each reordering, or the drag would go on with a
// neighbour.
TEST_F (TimeLineTest, ADraggedMarkerStaysTheDraggedOnePastItsNeighbours)
{
    ruler.addMarker (marker (1.0, "moving"));
    ruler.addMarker (marker (2.0, "b"));
    ruler.addMarker (marker (3.0, "c"));
    markerChanges = 0;

    ruler.pressAt (40.0f, false);
    ASSERT_EQ (ruler.getDragMode(), TimeLine::MarkerMove);

    // 90 is past "b" at x 80, 130 is past "c" at x 120, and 170 has nothing left to pass, so the
    // index ends at 2.
    for (float x : { 90.0f, 130.0f, 170.0f })
    {
        ruler.dragTo (x);
        ASSERT_GE (ruler.getDragIndex(), 0);
        EXPECT_EQ (ruler.getMarkers()[(size_t) ruler.getDragIndex()].name, "moving") << x;
    }

    EXPECT_EQ (ruler.getDragIndex(), 2);
    EXPECT_EQ (markerChanges, 0);   // nothing is reported during the drag
    ruler.release();
    EXPECT_EQ (markerChanges, 1);
    EXPECT_TRUE (reported.empty());
}

// The rows run in order on one marker, so each starts from what the row before left: "Normal"
// shows 8 repeats because "Repeat 8x" set them. Repeat items carry their count as the result minus
// 100, so 116 means 16.
TEST_F (TimeLineTest, MarkerMenuItemsChangeTheMarkerAndStaleIndexesDoNothing)
{
    ruler.addMarker (marker (1.0, "m", TimelineMarker::Normal, 0));
    markerChanges = 0;

    struct Case { int result; TimelineMarker::Type type; int repeats; bool changed; };
    const Case cases[] = {
        { 0, TimelineMarker::Normal, 0, false },    // dismissed
        { 11, TimelineMarker::Loop, 1, true },      // "Loop" on a marker with 0 repeats
        { 108, TimelineMarker::Loop, 8, true },     // "Repeat 8x"
        { 10, TimelineMarker::Normal, 8, true },    // "Normal" keeps the count
        { 116, TimelineMarker::Loop, 16, true },    // any repeat item makes it a loop marker
    };

    for (const auto& c : cases)
    {
        const int before = markerChanges;
        ruler.applyMarkerMenuResult (0, c.result);
        EXPECT_EQ (ruler.getMarkers()[0].type, c.type) << c.result;
        EXPECT_EQ (ruler.getMarkers()[0].loopRepeats, c.repeats) << c.result;
        EXPECT_EQ (markerChanges > before, c.changed) << c.result;
    }

    // The marker may be gone by the time a menu is answered, so an index outside the list has to
    // be ignored, on both sides of the range.
    ruler.applyMarkerMenuResult (1, 2);     // stale index
    ruler.applyMarkerMenuResult (-1, 2);
    EXPECT_EQ (ruler.getMarkers().size(), 1u);

    ruler.applyMarkerMenuResult (0, 2);     // "Delete"
    EXPECT_TRUE (ruler.getMarkers().empty());
}

TEST_F (TimeLineTest, TheEmptyAreaMenuAddsNamedMarkersOfEitherType)
{
    // The markers are added out of order and read back sorted by time: the one at 1.5 s comes
    // first. Result 0 is a dismissed menu and adds nothing, which leaves two changes.
    ruler.applyEmptyMenuResult (3.0, 1);
    ruler.applyEmptyMenuResult (1.5, 2);
    ruler.applyEmptyMenuResult (2.0, 0);

    ASSERT_EQ (ruler.getMarkers().size(), 2u);
    EXPECT_EQ (ruler.getMarkers()[0].position, 1.5);
    EXPECT_EQ (ruler.getMarkers()[0].type, TimelineMarker::Loop);
    EXPECT_EQ (ruler.getMarkers()[1].type, TimelineMarker::Normal);

    for (const auto& m : ruler.getMarkers())
    {
        EXPECT_EQ (m.name, "Marker");
        EXPECT_EQ (m.loopRepeats, 1);
        EXPECT_EQ (m.repeatsLeft, 0);
    }

    EXPECT_EQ (markerChanges, 2);
}

TEST_F (TimeLineTest, TheRepeatDialogReadsALeadingIntegerAndTheNameMayBeEmpty)
{
    ruler.addMarker (marker (1.0, "m"));

    struct Case { const char* text; int repeats; };
    // Leading spaces, a plus sign and trailing text are accepted. Text without a number and values
    // below 1 both give 1. The last row leaves 7 repeats, which the stale call at the end must not
    // change.
    const Case cases[] = { { "3", 3 }, { "  12x", 12 }, { "-5", 1 }, { "abc", 1 }, { "1", 1 }, { "+2", 2 }, { " 7", 7 } };

    for (const auto& c : cases)
    {
        ruler.applyLoopRepeatsText (0, c.text);
        EXPECT_EQ (ruler.getMarkers()[0].loopRepeats, c.repeats) << c.text;
        EXPECT_EQ (ruler.getMarkers()[0].type, TimelineMarker::Loop);
    }

    ruler.applyMarkerName (0, "");
    EXPECT_TRUE (ruler.getMarkers()[0].name.isEmpty());
    ruler.applyLoopRepeatsText (3, "4");   // stale: nothing
    EXPECT_EQ (ruler.getMarkers()[0].loopRepeats, 7);
}

TEST_F (TimeLineTest, RemoveMarkerAtRemovesTheFirstMatchAndRefusesNonFinitePositions)
{
    // A NaN would break the ordering of the sorted list, as it compares false with everything.
    // Refused markers aren't reported either.
    EXPECT_FALSE (ruler.addMarker (marker (std::numeric_limits<double>::quiet_NaN())));
    EXPECT_FALSE (ruler.addMarker (marker (std::numeric_limits<double>::infinity())));
    EXPECT_EQ (markerChanges, 0);

    ruler.addMarker (marker (4.0, "x"));
    ruler.addMarker (marker (4.0, "y"));
    // The position is matched with a tolerance, as 4.0000001 still finds 4.0. Of the two markers
    // there, one call takes one: two additions and one removal make three changes.
    ruler.removeMarkerAt (4.0000001);
    ASSERT_EQ (ruler.getMarkers().size(), 1u);
    EXPECT_EQ (markerChanges, 3);
    ruler.removeMarkerAt (5.0);
    EXPECT_EQ (markerChanges, 3);
}

TEST_F (TimeLineTest, FollowsTheTempoTopicAndAGoneRulerIsNotCalled)
{
    auto& topic = FastBus::getInstance().getTopic<float> ("tempo");
    topic.setValue (90.0f);
    EXPECT_EQ (ruler.getTempo(), 90.0);

    {
        TimeLine other (60.0);
        topic.setValue (100.0f);
        EXPECT_EQ (other.getTempo(), 100.0);
    }

    topic.setValue (110.0f);   // the destroyed ruler's callback is gone
    EXPECT_EQ (ruler.getTempo(), 110.0);
    // The bus is a singleton that outlives this test, so the usual 120 bpm is put back for the
    // tests that follow.
    topic.setValue (120.0f);
}

TEST_F (TimeLineTest, PaintsBarsMarkersAndTheLoop)
{
    ruler.setLoopEnabled (true);
    ruler.setLoopRange (61.9 / 10.0, 12.52);   // x 247.6 to 500.8
    ruler.addMarker (marker (2.5, "Chorus", TimelineMarker::Loop, 2));   // x 100
    ruler.addMarker (marker (15.0, "Verse"));                            // x 600

    const auto image = paintAndSave ("timeline.png");

    EXPECT_TRUE (isNear (image.getPixelAt (60, 20), juce::Colours::darkgrey));   // background
    EXPECT_TRUE (isNear (image.getPixelAt (79, 8), juce::Colours::white));       // bar 1: the only thick line
    EXPECT_TRUE (isNear (image.getPixelAt (81, 8), juce::Colours::white));
    EXPECT_TRUE (isNear (image.getPixelAt (160, 8), juce::Colours::white));      // bar 2: one pixel
    EXPECT_FALSE (isNear (image.getPixelAt (161, 8), juce::Colours::white));
    EXPECT_FALSE (isNear (image.getPixelAt (159, 8), juce::Colours::white));
    // Beats are 20 pixels apart, so x 140 is a beat between the bars at 80 and 160. Its line ends
    // at a third of the 25 pixels, about y 8, so y 4 is white and y 12 isn't.
    EXPECT_TRUE (isNear (image.getPixelAt (140, 4), juce::Colours::white));      // a beat, to a third
    EXPECT_FALSE (isNear (image.getPixelAt (140, 12), juce::Colours::white));

    EXPECT_TRUE (isNear (image.getPixelAt (101, 3), juce::Colour (TimeLine::loopMarkerColour)));     // the flag
    EXPECT_TRUE (isNear (image.getPixelAt (601, 3), juce::Colour (TimeLine::normalMarkerColour)));
    EXPECT_TRUE (isNear (image.getPixelAt (600, 22), juce::Colour (TimeLine::normalMarkerColour), 40));

    // The range is tinted green, its edges are green lines.
    const auto inside = image.getPixelAt (300, 22);
    EXPECT_GT (inside.getGreen(), inside.getRed() + 20);
    EXPECT_TRUE (isNear (image.getPixelAt (500, 15), juce::Colours::green, 30));
    EXPECT_TRUE (isNear (image.getPixelAt (60, 20), juce::Colours::darkgrey));   // outside stays grey
}

TEST_F (TimeLineTest, WithoutATempoOnlyTheBackgroundIsDrawn)
{
    ruler.setTempo (0.0);
    ruler.setLoopEnabled (true);
    ruler.setLoopRange (1.0, 5.0);
    ruler.addMarker (marker (2.5));

    const auto image = paintAndSave ("timeline-no-tempo.png");

    // Samples a grid of points, which is enough to meet any bar line, flag or tint of some width.
    // Column 0 is left out because it is black, as checked below.
    for (int x = 1; x < 799; x += 7)
        for (int y = 1; y < 24; y += 3)
            ASSERT_TRUE (isNear (image.getPixelAt (x, y), juce::Colours::darkgrey, 1)) << x << "," << y;

    EXPECT_TRUE (isNear (image.getPixelAt (0, 10), juce::Colours::black, 1));
}
