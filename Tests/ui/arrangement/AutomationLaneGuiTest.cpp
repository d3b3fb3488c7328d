#include "Support/TemporaryHome.h"

#include "project/Project.h"
#include "project/Track.h"
#include "ui/arrangement/AutomationLane.h"

#include <gtest/gtest.h>

namespace
{
using wirebank::automation::Point;

/** Drives an AutomationLane with mouse and key events built as the window system delivers them. */
class AutomationLaneTest : public TemporaryHomeTest
{
protected:
    AutomationLaneTest()
    {
        Project::getInstance()->snapToGrid = false;
        track.setBounds (0, 0, 800, 105);
        lane = track.pluginAutomationLane.get();
        lane->setBounds (0, 0, 800, 100);   // usable height 82: value v lies at y = 82 (1 - v) + 16
        lane->zoom = 30.0f;                  // 1470 samples per pixel at 44100 Hz
        track.setAutomationTarget ("fx0", "cutoff");
        lane->setEditing (true);
    }

    ~AutomationLaneTest() override { Project::getInstance()->snapToGrid = true; }

    juce::MouseEvent event (juce::Point<int> at, juce::ModifierKeys mods, juce::Point<int> downAt, bool dragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 lane, lane, now, downAt.toFloat(), now, 1, dragged);
    }

    void click (juce::Point<int> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        lane->mouseDown (event (at, mods, at));
        lane->mouseUp (event (at, mods, at));
    }

    void drag (juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        lane->mouseDown (event (from, mods, from));
        lane->mouseDrag (event (to, mods, from, true));
        lane->mouseUp (event (to, mods, from, true));
    }

    std::vector<Point>& points() { return lane->getShownLane().points; }

    Track track { Track::AUDIO, 44100.0 };
    AutomationLane* lane = nullptr;
};

const auto left = juce::ModifierKeys::leftButtonModifier;
const auto right = juce::ModifierKeys::rightButtonModifier;
const auto shift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
} // namespace

TEST_F (AutomationLaneTest, AClickOnAnEmptySpotAddsASelectedLinearPointOnThePixelGrid)
{
    click ({ 36, 57 });

    ASSERT_EQ (points().size(), 1u);
    EXPECT_EQ (points()[0].sampleTime, 52920);   // no device: no snapping; a multiple of 1470
    EXPECT_NEAR (points()[0].value, 0.5f, 0.01f);
    EXPECT_EQ (points()[0].curve, (int) Point::linear);
    EXPECT_EQ (lane->getSelection(), (std::set<int> { 0 }));
    EXPECT_EQ (&lane->getShownLane(), track.automation.find ("fx0:cutoff"));
}

TEST_F (AutomationLaneTest, AClickSixPixelsBesideAPointSelectsItAndSevenAddsAnother)
{
    points() = { { 100 * 1470, 0.5f } };   // x 100, y 57
    track.automationChanged();

    click ({ 106, 57 });
    EXPECT_EQ (points().size(), 1u);
    EXPECT_EQ (lane->getSelection(), (std::set<int> { 0 }));

    click ({ 107, 57 });
    EXPECT_EQ (points().size(), 2u);
}

TEST_F (AutomationLaneTest, ShiftDragDrawsARubberBandThatIncludesOnlyItsTopAndLeftEdges)
{
    points() = { { 10 * 1470, 1.0f }, { 20 * 1470, 0.5f }, { 30 * 1470, 0.0f }, { 50 * 1470, 0.5f } };
    // y of 1.0 is 16, of 0.5 is 57, of 0.0 is 98.
    drag ({ 0, 16 }, { 30, 98 }, shift);   // the first point lies on the top edge, the third on the bottom-right corner
    EXPECT_EQ (lane->getSelection(), (std::set<int> { 0, 1 }));
}

TEST_F (AutomationLaneTest, DraggingSelectedPointsMovesThemTogetherAndMakesThemLinear)
{
    points() = { { 100 * 1470, 0.5f, Point::step }, { 200 * 1470, 0.5f }, { 400 * 1470, 0.25f } };
    click ({ 100, 57 });
    click ({ 200, 57 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    ASSERT_EQ (lane->getSelection(), (std::set<int> { 0, 1 }));

    drag ({ 200, 57 }, { 210, 57 });
    ASSERT_EQ (points().size(), 3u);
    EXPECT_EQ (points()[0].sampleTime, 110 * 1470);
    EXPECT_EQ (points()[1].sampleTime, 210 * 1470);
    EXPECT_EQ (points()[0].curve, (int) Point::linear);
    EXPECT_EQ (points()[2].sampleTime, 400 * 1470);
    EXPECT_EQ (lane->getSelection(), (std::set<int> { 0, 1 }));
}

TEST_F (AutomationLaneTest, KeysDeleteTheSelectionAndSelectEverything)
{
    points() = { { 1470, 0.1f }, { 2 * 1470, 0.2f }, { 3 * 1470, 0.3f } };

    EXPECT_TRUE (lane->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));   // nothing selected: handled, no change
    EXPECT_EQ (points().size(), 3u);

    EXPECT_TRUE (lane->keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ (lane->getSelection().size(), 3u);

    EXPECT_FALSE (lane->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (points().size(), 3u);

    EXPECT_TRUE (lane->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_TRUE (points().empty());
}

TEST_F (AutomationLaneTest, RightButtonErasesWhatItPasses)
{
    points() = { { 10 * 1470, 0.5f }, { 40 * 1470, 0.5f }, { 80 * 1470, 0.5f } };
    lane->mouseDown (event ({ 14, 50 }, right, { 14, 50 }));
    EXPECT_EQ (points().size(), 2u);
    lane->mouseDrag (event ({ 45, 50 }, right, { 14, 50 }, true));
    lane->mouseDrag (event ({ 60, 50 }, right, { 14, 50 }, true));
    lane->mouseUp (event ({ 60, 50 }, right, { 14, 50 }, true));
    ASSERT_EQ (points().size(), 1u);
    EXPECT_EQ (points()[0].sampleTime, 80 * 1470);
}

TEST_F (AutomationLaneTest, RemovingAPointRenumbersTheSelectionAbove)
{
    points() = { { 0, 0.0f }, { 10 * 1470, 0.1f }, { 20 * 1470, 0.2f }, { 30 * 1470, 0.3f }, { 40 * 1470, 0.4f } };
    click ({ 10, 90 });
    click ({ 20, 82 }, shift);
    click ({ 40, 65 }, shift);
    ASSERT_EQ (lane->getSelection(), (std::set<int> { 1, 2, 4 }));

    lane->removeNearest (20 * 1470);
    EXPECT_EQ (lane->getSelection(), (std::set<int> { 1, 3 }));
}

TEST_F (AutomationLaneTest, PointsDrawnInTheViewReachPlaybackAndHiddenLanesTakeNoInput)
{
    track.addSend (5, 0.0f);
    track.setBusAutomationTarget (5, Track::SEND);
    auto* busLane = track.busAutomationLane.get();
    busLane->setBounds (0, 0, 800, 100);
    busLane->zoom = 30.0f;
    track.setBusAutomationVisible (true);

    const auto at = juce::Point<int> (0, 16);   // value 1 at time 0
    const auto now = juce::Time::getCurrentTime();
    busLane->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), left,
                                          juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                          busLane, busLane, now, at.toFloat(), now, 1, false));

    track.setSamplePosition (0, true, 512);
    EXPECT_EQ (track.getSend (0).amount, 1.0f);

    track.setBusAutomationVisible (false);
    EXPECT_FALSE (busLane->keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0)));
}
