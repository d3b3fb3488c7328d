#include "RegionGestureFixture.h"

using namespace regiongesture;

// Dragging three selected regions moves them all and records one undo step
// with a move each; clicks that move nothing record none.
TEST_F (RegionGestureTest, ADragOfSeveralRegionsIsOneUndoStepAndAClickIsNone)
{
    AudioRegion* regions[] = { addRegion (*first, 0, 0.1f), addRegion (*first, 3, 0.2f), addRegion (*first, 6, 0.3f) };
    juce::int64 before[3];

    click (*regions[0], leftButton);
    click (*regions[1], shiftLeft);
    click (*regions[2], shiftLeft);
    ASSERT_EQ (navigator.dragger.getSelectedComponents().size(), 3u);
    EXPECT_FALSE (undo()->canUndo());

    for (int i = 0; i < 3; ++i)
        before[i] = regions[i]->getStartPosition();

    drag (*regions[1], 2 * navigator.dragger.grid + 1);

    juce::int64 after[3];

    for (int i = 0; i < 3; ++i)
    {
        after[i] = regions[i]->getStartPosition();
        EXPECT_GT (after[i], before[i]) << i;
    }

    EXPECT_EQ (after[1] % (juce::int64) (2 * rate), 0) << "the dragged region lands on a bar";

    EXPECT_EQ (first->getSample (0, after[0]), 0.1f);
    EXPECT_EQ (first->getSample (0, before[0]), 0.0f);

    // One undo takes all three back, and playback follows.
    ASSERT_TRUE (undo()->undo());
    EXPECT_FALSE (undo()->canUndo());

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (regions[i]->getStartPosition(), before[i]) << i;

    EXPECT_EQ (first->getSample (0, before[0]), 0.1f);
    EXPECT_EQ (first->getSample (0, before[2]), 0.3f);

    ASSERT_TRUE (undo()->redo());

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (regions[i]->getStartPosition(), after[i]) << i;

    // A press and release without a move adds nothing to the history.
    undo()->clearUndoHistory();
    click (*regions[0], leftButton);
    drag (*regions[0], 3);   // below the drag distance: no move
    EXPECT_FALSE (undo()->canUndo());
}

// Dragging an edge resizes the region through its constrainer; letting go
// records the resize once, and undo and redo replay the extent playback reads.
TEST_F (RegionGestureTest, AnEdgeDragIsOneUndoableResize)
{
    auto* region = addRegion (*first, 0, 0.5f);
    const auto fullLength = region->captureResizeState().length;
    const auto tail = fullLength - 100;
    ASSERT_EQ (first->getSample (0, tail), 0.5f);

    juce::Component& edge = *region->rightEdge;   // its handlers are public through Component
    const juce::Point<int> from (4, 10), to (4 - region->getWidth() / 2, 10);

    // JUCE hands the edge's events to the edge and to the region listening to it.
    edge.mouseDown (event (edge, from, from, leftButton, false));
    region->mouseDown (event (edge, from, from, leftButton, false));
    edge.mouseDrag (event (edge, to, from, leftButton, true));
    region->mouseDrag (event (edge, to, from, leftButton, true));
    edge.mouseUp (event (edge, to, from, leftButton, true));
    region->mouseUp (event (edge, to, from, leftButton, true));

    const auto shortened = region->captureResizeState().length;
    ASSERT_LT (shortened, fullLength);
    EXPECT_EQ (first->getSample (0, tail), 0.0f);
    ASSERT_TRUE (undo()->canUndo());

    ASSERT_TRUE (undo()->undo());
    EXPECT_FALSE (undo()->canUndo());
    EXPECT_EQ (region->captureResizeState().length, fullLength);
    EXPECT_EQ (first->getSample (0, tail), 0.5f);

    ASSERT_TRUE (undo()->redo());
    EXPECT_EQ (region->captureResizeState().length, shortened);
    EXPECT_EQ (first->getSample (0, tail), 0.0f);

    // Pressing and releasing an edge without a drag records nothing.
    undo()->clearUndoHistory();
    region->mouseDown (event (edge, from, from, leftButton, false));
    region->mouseUp (event (edge, from, from, leftButton, false));
    EXPECT_FALSE (undo()->canUndo());
}

// The arrangement's keys act on the selected regions of every lane; paste
// goes to the current lane at the play position.
TEST_F (RegionGestureTest, CommandKeysCopyCutPasteDuplicateAndSplitOverAllLanes)
{
    const auto key = [this] (char c) { return navigator.keyPressed (juce::KeyPress (c, juce::ModifierKeys::commandModifier, 0)); };
    const auto count = [] (Track* track) { return track->getRegions().size(); };

    auto* a = addRegion (*first, 0, 0.1f);
    auto* b = addRegion (*second, 0, 0.2f);
    navigator.dragger.setSelected (a, true);
    navigator.dragger.setSelected (b, true);

    EXPECT_FALSE (navigator.keyPressed (juce::KeyPress ('d')));   // no Ctrl: not ours
    EXPECT_EQ (count (first), 1u);

    ASSERT_TRUE (key ('d'));
    EXPECT_EQ (count (first), 2u);
    EXPECT_EQ (count (second), 2u);
    EXPECT_EQ (second->getSample (0, (juce::int64) rate + 10), 0.2f);   // the copy follows its source

    // Copy the selection (the two duplicates), paste on the current lane at 5 s.
    ASSERT_TRUE (key ('c'));
    navigator.setSamplePosition ((int) (5 * rate));
    ASSERT_EQ (navigator.getCurrentTrack(), second);
    ASSERT_TRUE (key ('v'));
    EXPECT_EQ (count (second), 4u);
    EXPECT_EQ (second->getSample (0, (juce::int64) (5 * rate) + 10), 0.1f);   // clipboard order: top lane first
    EXPECT_EQ (second->getSample (0, (juce::int64) (6 * rate) + 10), 0.2f);

    // Cut takes the selected regions off every lane; a paste brings them back.
    const auto selected = navigator.dragger.getSelectedComponents().size();
    ASSERT_GT (selected, 0u);
    const auto regionsBefore = count (first) + count (second);
    ASSERT_TRUE (key ('x'));
    EXPECT_EQ (count (first) + count (second), regionsBefore - selected);
    ASSERT_TRUE (key ('v'));
    EXPECT_EQ (count (first) + count (second), regionsBefore);

    // Split: the selected region under the play position becomes two parts.
    navigator.dragger.deselectAll();
    navigator.dragger.setSelected (a, true);
    navigator.setSamplePosition ((int) (rate / 2));
    const auto firstBefore = count (first);
    ASSERT_TRUE (key ('t'));
    EXPECT_EQ (count (first), firstBefore + 1);
    EXPECT_EQ (first->getSample (0, (juce::int64) (rate / 2) - 10), 0.1f);
    EXPECT_EQ (first->getSample (0, (juce::int64) (rate / 2) + 10), 0.1f);
}
