/*
 * Checks how the navigator arranges its lanes and headers, first the plain layout arithmetic and
 * then real tracks. Lanes start at x 140, right of the headers, and at y 25, under the ruler; a
 * new lane is 85 high. The header list has to follow each change of the lanes: adding, resizing,
 * detaching, inserting and clearing. Changes sent as messages arrive later, so those tests run the
 * message loop before they look. The last tests use positions and zooms far beyond the range of an
 * int.
 */
#include "Support/TemporaryHome.h"
#include "ui/GuiTestSupport.h"

#include "project/Track.h"
#include "ui/arrangement/LaneLayout.h"
#include "ui/arrangement/TrackControl.h"
#include "ui/arrangement/TrackNavigator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
class TrackLanesTest : public TemporaryHomeTest
{
protected:
    std::vector<juce::Rectangle<int>> laneBounds() const
    {
        std::vector<juce::Rectangle<int>> bounds;

        for (auto* track : navigator.getTracks())
            bounds.push_back (track->getBounds());

        return bounds;
    }

    // Returns null when the track has no header, so a test can check for that case too.
    TrackControl* headerOf (const Track* track) const
    {
        for (auto& header : navigator.getTrackControls())
            if (header->getTrack() == track)
                return header.get();

        return nullptr;
    }

    TrackNavigator navigator;
};

struct LaneAtCase
{
    int y;
    int lane;
};
} // namespace

TEST (LaneLayout, FindsTheLaneUnderAYCountedFromTheRuler)
{
    // The lanes cover y 25 to 109, 110 to 149 and 150 to 234. A lane owns its first row but not
    // the row after its last, so 110 already belongs to the second lane, and 235 lies below them
    // all.
    const std::vector<int> heights { 85, 40, 85 };
    const LaneAtCase cases[] = { { 0, -1 }, { 24, -1 }, { 25, 0 }, { 109, 0 }, { 110, 1 }, { 149, 1 }, { 150, 2 }, { 234, 2 }, { 235, -1 } };

    for (const auto& c : cases)
        EXPECT_EQ (LaneLayout::laneAt (heights, c.y), c.lane) << "y " << c.y;

    EXPECT_EQ (LaneLayout::stack (heights), (std::vector<int> { 25, 110, 150 }));
    EXPECT_EQ (LaneLayout::contentHeight (heights), 235);
}

// Hostile lengths and zooms: the pixel figures stay inside an int.
TEST (LaneLayout, PixelFiguresNeverOverflow)
{
    EXPECT_EQ (LaneLayout::pixelsFor (600.0, 40.0), 24000);
    EXPECT_EQ (LaneLayout::contentWidth (600.0, 40.0), 24140);
    // Too large a result is held at the largest int, because converting a double outside the int
    // range is undefined in C++. The width and height sums are held there too: the header width or
    // one more lane must not wrap them to a negative number. NaN and negative lengths give 0.
    EXPECT_EQ (LaneLayout::pixelsFor (1.0e300, 40.0), std::numeric_limits<int>::max());
    EXPECT_EQ (LaneLayout::contentWidth (1.0e300, 40.0), std::numeric_limits<int>::max());
    EXPECT_EQ (LaneLayout::pixelsFor (std::numeric_limits<double>::quiet_NaN(), 40.0), 0);
    EXPECT_EQ (LaneLayout::pixelsFor (-5.0, 40.0), 0);
    EXPECT_EQ (LaneLayout::contentHeight ({ std::numeric_limits<int>::max(), 10 }), std::numeric_limits<int>::max());
}

TEST_F (TrackLanesTest, LanesStackRightOfTheHeadersUnderTheRulerEachWithOneHeader)
{
    auto* first = navigator.addTrack (Track::AUDIO, 44100.0);
    auto* second = navigator.addTrack (Track::MIDI, 44100.0);
    // Made lower before the third lane is added, so that one has to start at 110 + 40 = 150 and
    // not at a multiple of the default height.
    second->setSize (second->getWidth(), 40);
    auto* third = navigator.addTrack (Track::AUDIO, 44100.0);

    const auto bounds = laneBounds();
    ASSERT_EQ (bounds.size(), 3u);
    EXPECT_EQ (bounds[0].getPosition(), juce::Point<int> (140, 25));
    EXPECT_EQ (bounds[1].getPosition(), juce::Point<int> (140, 110));
    EXPECT_EQ (bounds[2].getPosition(), juce::Point<int> (140, 150));
    EXPECT_EQ (bounds[0].getWidth(), LaneLayout::pixelsFor (first->trackLength, navigator.getZoom()));

    ASSERT_EQ (navigator.getTrackControls().size(), 3u);

    for (auto* track : { first, second, third })
    {
        auto* header = headerOf (track);
        ASSERT_NE (header, nullptr);
        // A header shares its lane's y and height but starts at x 0 with a width of 140, which is
        // exactly where the lane begins.
        EXPECT_EQ (header->getBounds(), juce::Rectangle<int> (0, track->getY(), 140, track->getHeight()));
    }

    // The last added lane is the selected one.
    EXPECT_EQ (navigator.getCurrentTrack(), third);
    EXPECT_TRUE (third->selected);
    EXPECT_FALSE (first->selected);

    // Outside a viewport the navigator is at least 600 x 200, and as wide as its longest lane.
    EXPECT_EQ (navigator.getWidth(), LaneLayout::contentWidth (first->trackLength, navigator.getZoom()));
    EXPECT_EQ (navigator.getHeight(), juce::jmax (200, 25 + 85 + 40 + 85));
}

// A lane's bottom edge dragged, or its name or flags changed from the mixer
// or the property view: the lanes below move to its new bottom, the headers
// follow, and the arrangement tells its listeners.
TEST_F (TrackLanesTest, ALaneThatChangesRestacksTheLanesBelowAndRefreshesTheHeaders)
{
    auto* first = navigator.addTrack (Track::AUDIO, 44100.0);
    auto* second = navigator.addTrack (Track::AUDIO, 44100.0);
    auto* third = navigator.addTrack (Track::MIDI, 44100.0);

    // Counts the navigator's change messages. It lives on this test's stack while the navigator
    // belongs to the fixture, so it has to be removed as a listener before the test ends.
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } counter;

    navigator.addChangeListener (&counter);
    // Change messages are delivered asynchronously. Those from adding the tracks are let through
    // first and the count is set to zero, so that what is counted later comes from the resize.
    deliverMessages (50);
    counter.count = 0;

    first->setSize (first->getWidth(), 140);   // as the lane's resize edge does
    deliverMessages (50);

    EXPECT_EQ (second->getY(), 25 + 140);
    EXPECT_EQ (third->getY(), 25 + 140 + 85);
    EXPECT_EQ (headerOf (first)->getHeight(), 140);
    EXPECT_EQ (headerOf (second)->getY(), 25 + 140);
    EXPECT_EQ (headerOf (third)->getY(), 25 + 140 + 85);
    EXPECT_EQ (navigator.getHeight(), 25 + 140 + 85 + 85);
    EXPECT_GT (counter.count, 0);

    second->setName ("Drums");
    second->mute = true;
    // The name and the flag are written first and announced once; the headers pick up both when
    // the message arrives.
    second->sendChangeMessage();
    deliverMessages (50);
    EXPECT_EQ (headerOf (second)->nameLabel.getText(), "Drums");
    EXPECT_TRUE (headerOf (second)->muteButton.getToggleState());

    navigator.removeChangeListener (&counter);
}

TEST_F (TrackLanesTest, InsertingClampsThePositionAndDetachingFallsBackToTheFirstLane)
{
    auto* a = navigator.addTrack (Track::AUDIO, 44100.0);
    auto* b = navigator.addTrack (Track::AUDIO, 44100.0);
    auto* c = navigator.addTrack (Track::AUDIO, 44100.0);

    int index = -1;
    // The caller now owns the track, so the pointer c stays valid while it is out of the
    // navigator. The index tells where it was, which is what an undo needs to put it back.
    auto detached = navigator.detachTrack (c, index);
    EXPECT_EQ (index, 2);
    EXPECT_EQ (navigator.getCurrentTrack(), a);
    EXPECT_EQ (navigator.getTrackControls().size(), 2u);

    // A negative position means the front. The order is now c, a, b, so b lies two lanes below the
    // ruler: 25 + 85 + 85 = 195.
    navigator.insertTrackAt (std::move (detached), -5);
    EXPECT_EQ (navigator.getTrack (0), c);
    EXPECT_EQ (c->getY(), 25);
    EXPECT_EQ (b->getY(), 25 + 85 + 85);
    EXPECT_NE (headerOf (c), nullptr);

    detached = navigator.detachTrack (c, index);
    navigator.insertTrackAt (std::move (detached), 99);
    EXPECT_EQ (navigator.getTrack (2), c);

    // A track that is no lane changes nothing.
    Track stranger (Track::AUDIO, 44100.0);
    // 42 is a marker value: a failed detach returns null and must leave the caller's index
    // untouched.
    index = 42;
    EXPECT_EQ (navigator.detachTrack (&stranger, index), nullptr);
    EXPECT_EQ (index, 42);
}

TEST_F (TrackLanesTest, DetachingTheOnlyLaneLeavesTheNavigatorAtTheViewportsSize)
{
    juce::Viewport viewport;
    viewport.setBounds (0, 0, 900, 500);
    // Without scroll bars the visible area is the full 900 x 500, so the expected size needs no
    // allowance for them.
    viewport.setScrollBarsShown (false, false);
    viewport.setViewedComponent (&navigator, false);

    auto* only = navigator.addTrack (Track::AUDIO, 44100.0);
    int index = -1;
    auto detached = navigator.detachTrack (only, index);

    EXPECT_EQ (navigator.getCurrentTrack(), nullptr);
    EXPECT_TRUE (navigator.getTrackControls().empty());
    EXPECT_EQ (navigator.getWidth(), 900);
    EXPECT_EQ (navigator.getHeight(), 500);
    // The viewport is destroyed before the navigator, which it doesn't own. Taking the navigator
    // out first leaves no link between them.
    viewport.setViewedComponent (nullptr, false);
}

TEST_F (TrackLanesTest, HeadersStayAtTheViewportsLeftEdgeWhileTheViewScrolls)
{
    juce::Viewport viewport;
    viewport.setBounds (0, 0, 600, 300);
    viewport.setViewedComponent (&navigator, false);
    navigator.addTrack (Track::AUDIO, 44100.0);
    navigator.addTrack (Track::AUDIO, 44100.0);

    // Scrolling moves the navigator to x -300. A header has to move to x 300 inside it to stay at
    // 300 - 300 = 0 on screen.
    viewport.setViewPosition (300, 0);
    ASSERT_EQ (navigator.getX(), -300);

    for (auto& header : navigator.getTrackControls())
        EXPECT_EQ (header->getX(), 300);

    viewport.setViewPosition (0, 0);

    for (auto& header : navigator.getTrackControls())
        EXPECT_EQ (header->getX(), 0);

    viewport.setViewedComponent (nullptr, false);
}

TEST_F (TrackLanesTest, ClearingTheLanesDeletesTheirHeaders)
{
    navigator.addTrack (Track::AUDIO, 44100.0);
    navigator.addTrack (Track::MIDI, 44100.0);
    navigator.clearTracks();

    EXPECT_TRUE (navigator.getTrackControls().empty());
    EXPECT_EQ (navigator.getCurrentTrack(), nullptr);

    // Only headers, no lanes, are left among the children: none at all.
    for (auto* child : navigator.getChildren())
        EXPECT_EQ (dynamic_cast<TrackControl*> (child), nullptr);
}

// Positions and lengths from a file never size drawing: a region far out or
// zoomed enormously keeps int geometry and paints only the pixels that show.
TEST_F (TrackLanesTest, RegionsFarOutOrHugelyZoomedPaintOnlyWhatShows)
{
    auto* track = navigator.addTrack (Track::AUDIO, 44100.0);
    juce::AudioBuffer<float> audio (2, 441000);

    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            audio.setSample (c, i, 0.8f * std::sin ((float) i * 0.05f));

    auto* region = track->addRegion (&audio, 44100.0, 0, audio.getNumSamples());
    // The cast comes before the shift, as shifting a 32-bit int by 60 would be undefined. At this
    // zoom neither the start of this region nor the 10 s of the other fit in an int, so both are
    // held at its largest value.
    auto* far = track->addMidiRegion (44100.0, (juce::int64) 1 << 60, 44100);
    ASSERT_NE (region, nullptr);
    ASSERT_NE (far, nullptr);

    region->setZoom (1.0e9f);
    far->setZoom (1.0e9f);
    EXPECT_EQ (region->getWidth(), std::numeric_limits<int>::max());
    EXPECT_EQ (far->getX(), std::numeric_limits<int>::max());

    // A 300 x 80 window onto the region's start: the waveform is drawn there.
    juce::Image image (juce::Image::ARGB, 300, 80, true);
    {
        juce::Graphics g (image);
        // The clip is all that limits the work: the region is over two thousand million pixels
        // wide, and a loop over its full width would hardly end. At this zoom one sample is about
        // 22676 pixels, so the window shows a small part of the first one.
        g.reduceClipRegion (0, 0, 300, 80);
        region->paint (g);
    }

    int bright = 0;

    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 80; ++y)
            bright += image.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;

    EXPECT_GT (bright, 0);

    // JUCE adds a component's width to its place when it repaints it: the
    // lanes, right of the headers, keep their right edge inside an int too.
    navigator.setZoom (1.0e9f);

    for (const auto* lane : navigator.getTracks())
        EXPECT_LE ((juce::int64) lane->getX() + lane->getWidth(), (juce::int64) std::numeric_limits<int>::max());

    EXPECT_LE ((juce::int64) far->getX() + far->getWidth(), (juce::int64) std::numeric_limits<int>::max());
}
