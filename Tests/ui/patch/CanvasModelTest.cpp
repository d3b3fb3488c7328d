/*
 * Drives the patch canvas logic through plain method calls, with points and flags standing in for
 * mouse events, and checks the state left behind. The gesture, layer, meter and signature tests
 * build small module trees through CanvasFixture, whose root and selection the code under test
 * reads and changes. Gestures run as press, drag, release: the press picks the drag state, the
 * drag updates selection, positions or cable ends, and the release reports what the caller has to
 * carry out. The last test runs real threads to show that a pause waits for a running block.
 */
#include "CanvasTestSupport.h"

#include "engine/EnginePause.h"
#include "ui/patch/CableGeometry.h"
#include "ui/patch/CanvasGesture.h"
#include "ui/patch/CanvasLayers.h"
#include "ui/patch/CanvasSignature.h"
#include "ui/patch/PinActivityMeter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

//==============================================================================
TEST (CableGeometry, DistanceToASegmentUsesTheNearerEndOutsideIt)
{
    struct Case { juce::Point<float> p, a, b; float expected; };

    // Cases two and three tell a segment from an endless line: (-3, 4) is 4 from the line through
    // both ends but 5 from the start, since 3 and 4 are the legs of a right triangle. The last
    // case has no direction to project on, so a division by its squared length would give no
    // usable number.
    const Case cases[] = {
        { { 5, 3 }, { 0, 0 }, { 10, 0 }, 3.0f },    // foot inside: perpendicular distance
        { { -3, 4 }, { 0, 0 }, { 10, 0 }, 5.0f },   // before the start: distance to the start
        { { 13, 4 }, { 0, 0 }, { 10, 0 }, 5.0f },   // past the end: distance to the end
        { { 3, 4 }, { 0, 0 }, { 0, 0 }, 5.0f },     // a cable of zero length is a point
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (CableGeometry::distanceToSegment (c.p, c.a, c.b), c.expected);
}

TEST (CableGeometry, DraggedCableOutlineRunsFromPinToPointer)
{
    const auto outline = CableGeometry::draggedCableOutline ({ 10, 10 }, { 110, 60 });
    const auto bounds = outline.getBounds();

    // The sides are expected level with the two points, but top and bottom one pixel beyond them,
    // as for a stroke with some width whose ends run flat. The tolerance of 1.5 leaves room for
    // small changes of the curve or its thickness.
    EXPECT_NEAR (bounds.getX(), 10.0f, 1.5f);
    EXPECT_NEAR (bounds.getRight(), 110.0f, 1.5f);
    EXPECT_NEAR (bounds.getY(), 9.0f, 1.5f);
    EXPECT_NEAR (bounds.getBottom(), 61.0f, 1.5f);
    // With both ends on one point the outline may be a dot or empty, but not wider than 2 pixels.
    // A width that is not a number would fail here too, as its comparison is false.
    EXPECT_TRUE (CableGeometry::draggedCableOutline ({ 5, 5 }, { 5, 5 }).getBounds().getWidth() <= 2.0f);
}

//==============================================================================
class CanvasGestureTest : public ::testing::Test,
                          protected CanvasFixture
{
protected:
    // Works on the fixture's own selection, so a test can prepare or inspect that selection
    // directly and the gesture sees the same state. The fixture is a base class and therefore
    // exists before this member is built.
    CanvasGesture gesture { selection };
};

TEST_F (CanvasGestureTest, ClickOnEmptyCanvasClearsTheSelectionAndReleaseLeavesNothing)
{
    auto* a = addModule (1, 100, 100);
    // Selects through the selection itself, not the gesture, so the press below is the gesture's
    // first event and the clearing can only come from it.
    selection.checkForHitAndSelect ({ 110, 110 }, false, true);
    ASSERT_TRUE (a->selected);

    EXPECT_EQ (gesture.pressLeft ({ 600, 600 }, false), nullptr);
    EXPECT_EQ (gesture.dragState, CanvasGesture::RubberBand);
    const auto outcome = gesture.release (true, false);

    EXPECT_FALSE (a->selected);
    EXPECT_TRUE (selection.selectedModules.empty());
    EXPECT_EQ (outcome.connectFrom, nullptr);
    EXPECT_FALSE (outcome.moveSelection);
    EXPECT_EQ (gesture.dragState, CanvasGesture::Idle);
}

TEST_F (CanvasGestureTest, RubberBandSelectsWhatItEnclosesAndShrinkingKeepsIt)
{
    auto* inside = addModule (1, 100, 100);
    auto* outside = addModule (2, 400, 100);

    gesture.pressLeft ({ 90, 90 }, false);
    // The band spans 90 to 230 across and 90 to 250 down, while the first module ends at 220 and
    // 240. The second starts at x = 400, well outside.
    gesture.drag ({ 230, 250 }, false);  // edges of the band included: 220 x 240 fits
    EXPECT_TRUE (inside->selected);
    EXPECT_FALSE (outside->selected);
    EXPECT_EQ (gesture.selectionRect, juce::Rectangle<int> (90, 90, 140, 160));

    // The band now ends at 95, short of the module's corner at 100. The module stays selected
    // because a drag adds to the selection and doesn't take back what an earlier, larger band
    // caught.
    gesture.drag ({ 95, 95 }, false);
    EXPECT_TRUE (inside->selected);
    gesture.release (true, false);
    EXPECT_EQ (selection.selectedModules, std::vector<Module*> { inside });
}

TEST_F (CanvasGestureTest, ShiftClickAddsAndAPlainClickOnTheSelectionKeepsIt)
{
    auto* a = addModule (1, 0, 0);
    auto* b = addModule (2, 300, 0);

    gesture.pressLeft ({ 60, 70 }, false);
    gesture.release (true, false);
    gesture.pressLeft ({ 360, 70 }, true);
    gesture.release (true, false);
    ASSERT_TRUE (a->selected && b->selected);

    // A plain press on a module that is already selected must leave the others selected, or a
    // group could not be dragged by one of its members.
    EXPECT_EQ (gesture.pressLeft ({ 60, 70 }, false), a);
    EXPECT_EQ (gesture.dragState, CanvasGesture::MoveModules);
    // The pointer goes from (60, 70) to (80, 100), so both modules shift by (20, 30), including
    // the one that was not pressed.
    gesture.drag ({ 80, 100 }, false);
    EXPECT_EQ (a->getPosition(), juce::Point<int> (20, 30));
    EXPECT_EQ (b->getPosition(), juce::Point<int> (320, 30));
    EXPECT_TRUE (gesture.release (true, false).moveSelection);
}

TEST_F (CanvasGestureTest, LockedCanvasDoesNotMoveAndAClickIsNoMove)
{
    auto* a = addModule (1, 0, 0);

    gesture.pressLeft ({ 60, 70 }, false);
    // The second argument is the lock: the press is still accepted, but the drag leaves the
    // position alone.
    gesture.drag ({ 90, 90 }, true);
    EXPECT_EQ (a->getPosition(), juce::Point<int> (0, 0));

    gesture.release (true, false);
    // Press and release without a drag between them: the module is selected and unlocked, yet no
    // move is reported.
    gesture.pressLeft ({ 60, 70 }, false);
    EXPECT_FALSE (gesture.release (true, false).moveSelection);
}

TEST_F (CanvasGestureTest, PressOnAPinOfAnUnselectedModuleSelectsItThenDragsACable)
{
    auto* a = addModule (1, 0, 0);
    auto* b = addModule (2, 300, 0);
    const auto start = centreOf (*a, *output (*a));

    EXPECT_EQ (gesture.pressLeft (start, false), a);
    EXPECT_TRUE (output (*a)->selected);

    const auto target = centreOf (*b, *input (*b));
    gesture.drag (target, false);
    EXPECT_EQ (gesture.dragState, CanvasGesture::DragCable);
    EXPECT_EQ (gesture.cableSource, output (*a));
    EXPECT_EQ (gesture.lineStart, start);
    EXPECT_EQ (gesture.lineEnd, target);
    EXPECT_TRUE (input (*b)->selected);  // marked under the pointer
    EXPECT_EQ (a->getPosition(), juce::Point<int> (0, 0));  // a module with a marked pin stays

    const auto outcome = gesture.release (true, false);
    // The outcome names the module the cable starts from, whereas cableSource above holds the pin.
    EXPECT_EQ (outcome.connectFrom, a);
    EXPECT_FALSE (outcome.moveSelection);
}

TEST_F (CanvasGestureTest, MiddleClickFindsOnlyTheTopmostCableWithin15Pixels)
{
    auto* a = addModule (1, 0, 0);
    auto* b = addModule (2, 300, 0);
    wire (*a, *b);
    // Both cables join the same pins and so share one route; the one wired last lies on top and
    // must win the hit test.
    auto* top = wire (*a, *b);
    const auto end = centreOf (*a, *output (*a)) + juce::Point<int> (-5, 0);

    // A distance of exactly 15 still counts as a hit, and 16 in the last check does not. Cutting
    // begins even when the press lands on a cable.
    EXPECT_EQ (gesture.pressMiddle (end + juce::Point<int> (100, 15)), top);
    EXPECT_TRUE (gesture.cutting);
    EXPECT_EQ (gesture.pressMiddle (end + juce::Point<int> (100, 16)), nullptr);
}

TEST_F (CanvasGestureTest, CuttingLineReturnsEveryCableItCrosses)
{
    auto* a = addModule (1, 0, 0);
    auto* b = addModule (2, 300, 0);
    auto* c = addModule (3, 300, 300);
    auto* first = wire (*a, *b);
    auto* second = wire (*a, *c);

    // x = 200 lies in the gap between the first module, which ends at 120, and the other two,
    // which start at 300, so a vertical line there meets both cables. They come back with the last
    // wired first.
    gesture.pressMiddle ({ 200, -50 });
    const auto crossed = gesture.drag ({ 200, 500 }, false);
    EXPECT_EQ (crossed, (std::vector<Connection*> { second, first }));

    gesture.release (false, true);
    EXPECT_FALSE (gesture.cutting);
}

//==============================================================================
namespace
{
    /** A module that reports itself as a control of the surface layer. */
    struct ControlModule : public Module
    {
        ControlModule() : Module ("Knob") {}
        // This answer puts the module on layer 1, where the plain module is hidden.
        Layer getLayer() override { return CONTROLS; }
    };
}

TEST (CanvasLayers, EachLayerShowsItsModulesAtTheirPositions)
{
    CanvasFixture canvas;
    auto* plain = canvas.addModule (1, 10, 20);
    auto* control = new ControlModule();
    control->setBounds (50, 60, 40, 40);
    control->patchPosition = { 50, 60 };
    control->uiPosition = { 500, 600 };
    canvas.root.modules->push_back (control);

    struct Case { int layer; bool plainShown, controlShown; juce::Point<int> controlAt; };

    // Layer 0 comes last on purpose of the check: the control has by then been placed at its
    // uiPosition and must return to its patchPosition.
    const Case cases[] = {
        { 1, false, true, { 500, 600 } },
        { 2, true, false, { 500, 600 } },
        { 3, false, false, { 500, 600 } },
        { 0, true, true, { 50, 60 } },
    };

    for (const auto& c : cases)
    {
        CanvasLayers::showLayer (canvas.selection, c.layer);
        EXPECT_EQ (canvas.selection.layer, c.layer);
        EXPECT_EQ (plain->isVisible(), c.plainShown) << "layer " << c.layer;
        EXPECT_EQ (control->isVisible(), c.controlShown) << "layer " << c.layer;
        EXPECT_EQ (control->getPosition(), c.controlAt) << "layer " << c.layer;
        EXPECT_EQ (plain->getPosition(), juce::Point<int> (10, 20));
        // Rules out cables on layers 1 to 3; for layer 0 the condition is false whatever
        // drawsCables answers.
        EXPECT_FALSE (CanvasLayers::drawsCables (c.layer) && c.layer != 0);
    }
}

TEST (CanvasLayers, LockReachesNestedModulesAndEmptiesTheSelection)
{
    CanvasFixture canvas;
    auto* container = canvas.addModule (1, 0, 0);
    auto* inner = new Module ("Inner");
    container->modules->push_back (inner);
    canvas.selection.checkForHitAndSelect ({ 5, 5 }, false, true);
    ASSERT_TRUE (container->selected);

    CanvasLayers::lock (&canvas.root, canvas.selection, true);
    EXPECT_TRUE (canvas.root.locked && container->locked && inner->locked);
    EXPECT_FALSE (container->selected);
    EXPECT_TRUE (canvas.selection.selectedModules.empty());

    // Unlocking has to reach the nested module as well, or it would stay locked inside an unlocked
    // container.
    CanvasLayers::lock (&canvas.root, canvas.selection, false);
    EXPECT_FALSE (inner->locked);
    CanvasLayers::setModuleLocked (nullptr, true);  // nothing to do, no crash
}

//==============================================================================
TEST (PinActivityMeter, PeakRisesAtOnceAndDecaysToZeroOnThe57thTick)
{
    CanvasFixture canvas;
    auto* module = canvas.addModule (1, 0, 0);
    auto* audio = CanvasFixture::output (*module);
    auto* events = new Pin (Terminal::EVENT);
    module->addPin (Terminal::OUT, events);
    events->activityLevel = 0.5f;

    audio->buffer->clear();
    audio->buffer->setNotClear();
    // A negative sample shows that the peak is taken from the magnitude: -1 has to give a level of
    // 1.
    audio->buffer->setSample (0, 7, -1.0f);
    EXPECT_TRUE (PinActivityMeter::update (canvas.root));
    EXPECT_FLOAT_EQ (audio->activityLevel.load(), 1.0f);

    audio->buffer->clear();  // marked clear: silent
    int ticks = 0;

    // The limit of 100 ends the loop if the level never reaches zero. The tick that brings it to
    // zero still asks for drawing, so that the last trace of the glow is wiped.
    while (audio->activityLevel.load() > 0.0f && ticks < 100)
    {
        EXPECT_TRUE (PinActivityMeter::update (canvas.root)) << "a decaying glow is drawn anew";
        ++ticks;
    }

    EXPECT_EQ (ticks, 57);
    EXPECT_FLOAT_EQ (events->activityLevel.load(), 0.5f);  // only audio pins are metered
    EXPECT_FALSE (PinActivityMeter::update (canvas.root)) << "silence once faded asks for no drawing";
}

TEST (CanvasSignature, ChangesWithWhatTheCanvasDrawsAndOnlyWithThat)
{
    CanvasFixture canvas;
    auto* first = canvas.addModule (1, 0, 0);
    auto* second = canvas.addModule (2, 200, 0);
    auto* cable = canvas.wire (*first, *second);
    // Lays the cables out before the reference is taken, because the undo of the last case lays
    // them out again and must arrive at the same signature.
    CableGeometry::layoutCables (canvas.root);
    const auto idle = CanvasSignature::of (canvas.root, 0);
    EXPECT_EQ (CanvasSignature::of (canvas.root, 0), idle) << "nothing changed, nothing to draw";

    // The cases share one canvas, so each undo must restore exactly what its apply changed. The
    // first moves a module without a new cable layout, which tests the module's position apart
    // from the cable's route.
    const struct { const char* change; std::function<void()> apply, undo; } cases[] {
        { "a module moved", [&] { first->setTopLeftPosition (40, 30); }, [&] { first->setTopLeftPosition (0, 0); } },
        { "a module selected", [&] { first->selected = true; }, [&] { first->selected = false; } },
        { "a module shown or hidden", [&] { first->setVisible (! first->isVisible()); },
                                      [&] { first->setVisible (! first->isVisible()); } },
        { "a cable selected", [&] { cable->selected = true; }, [&] { cable->selected = false; } },
        { "a cable laid out anew", [&] { second->setTopLeftPosition (260, 90); CableGeometry::layoutCables (canvas.root); },
                                   [&] { second->setTopLeftPosition (200, 0); CableGeometry::layoutCables (canvas.root); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.change);
        c.apply();
        EXPECT_NE (CanvasSignature::of (canvas.root, 0), idle);
        c.undo();
        EXPECT_EQ (CanvasSignature::of (canvas.root, 0), idle);
    }

    EXPECT_NE (CanvasSignature::of (canvas.root, 1), idle) << "another layer";
}

//==============================================================================
TEST (EnginePause, PausedBlocksSkipAndAPauseWaitsForTheBlockInProgress)
{
    EnginePause pause;
    std::atomic<bool> inGraph { false }, leave { false };

    std::thread audio ([&]
    {
        const EnginePause::ScopedBlock block (&pause);
        ASSERT_TRUE (block.mayRun());
        inGraph = true;

        while (! leave)
            std::this_thread::yield();
    });

    while (! inGraph)
        std::this_thread::yield();

    std::atomic<bool> paused { false };
    std::thread message ([&] { pause.pause(); paused = true; });

    // Gives the other thread time to enter pause(). A slow start can't fail the check, since the
    // flag stays false until pause() returns.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_FALSE (paused.load());  // the block is still inside the graph
    // Must come before the joins: the audio thread spins until it is set, and the pausing thread
    // waits for that block to end.
    leave = true;
    audio.join();
    message.join();
    EXPECT_TRUE (paused.load());

    {
        const EnginePause::ScopedBlock skipped (&pause);
        EXPECT_FALSE (skipped.mayRun());
    }

    // Pauses are counted: the first is still in force, so this makes two, and the engine runs
    // again only after the second resume.
    pause.pause();   // a second editor pauses too
    pause.resume();
    EXPECT_TRUE (pause.isPaused());
    pause.resume();
    EXPECT_FALSE (pause.isPaused());
    EXPECT_TRUE (EnginePause::ScopedBlock (&pause).mayRun());
    // Without a pause object there is nothing to hold the block back, so it may run.
    EXPECT_TRUE (EnginePause::ScopedBlock (nullptr).mayRun());
}
