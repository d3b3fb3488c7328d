/*
 * Sends presses, drags, wheel moves and double clicks to the piano roll and checks the notes, the
 * selection, the scrolling and the zoom that result. xOf and yOf turn a sample time and a note
 * number into pixels for the gesture helpers. The drag and release helpers take the point of the
 * press first, because movement is measured from there. Time 0 lies at x 120 with 0.01 pixels per
 * sample, so a pixel is 100 samples and a grid step of 6000 samples is 60 pixels.
 */
#include "PianoRollTestSupport.h"

using namespace midiediting;

TEST_F (PianoRollTest, PencilVelocityFollowsTheHeightOfThePress)
{
    struct Case { int y; int velocity; };
    // The values agree with 127 * (1 - y / 600), cut to a whole number and kept at 1 or more: y
    // 300 gives 63.5 and so 63, and y 599 gives 0.2 and so 1. A velocity of 0 would turn the
    // note-on into a note-off.
    const Case cases[] { { 0, 127 }, { 300, 63 }, { 599, 1 } };

    for (const auto& c : cases)
    {
        load ({});
        roll->setTool (PianoRollComponent::Pencil);
        roll->scalePitchClasses.clear();
        roll->scrollY = -(127.0f * 14.0f) + 600.0f;   // rows of notes 0..42 fill the view
        click ({ xOf (24000), c.y });
        const auto list = *region->getPlayableMessages();
        ASSERT_EQ (list.size(), 2u) << c.y;
        EXPECT_EQ (list[0].getVelocity(), c.velocity) << c.y;
    }
}

TEST_F (PianoRollTest, PencilWritesIntoTheScaleOneGridStepLong)
{
    struct Case { int row; std::vector<int> scale; int written; };
    // In the major scale 61 lies halfway between 60 and 62, and the lower note wins. A note
    // already in the scale stays as it is, and an empty scale means no correction at all.
    const Case cases[] { { 61, { 0, 2, 4, 5, 7, 9, 11 }, 60 }, { 71, { 0, 2, 4, 5, 7, 9, 11 }, 71 }, { 61, {}, 61 } };

    for (const auto& c : cases)
    {
        load ({});
        roll->setTool (PianoRollComponent::Pencil);
        roll->scalePitchClasses = c.scale;
        // Three pixels are 300 samples, so the start must snap back to 24000 for the expected text
        // to match.
        click ({ xOf (24000) + 3, yOf (c.row) });
        EXPECT_EQ (played (*region), juce::String (c.written) + "+" + juce::String ((*region->getPlayableMessages())[0].getVelocity())
                                         + "@24000 " + juce::String (c.written) + "-@30000") << c.row;
    }
}

TEST_F (PianoRollTest, PencilOffTheRowsAddsNothing)
{
    load ({});
    roll->setTool (PianoRollComponent::Pencil);
    roll->scrollY = -(127.0f * 14.0f);   // note 0's row at the top; below it empty space
    // Note 0 covers just the first 14 pixels here, and the press at y 42 is past it.
    click ({ xOf (0) + 50, 14 * 3 });
    EXPECT_EQ (played (*region), "");

    roll->scrollY = 200.0f;               // empty space above note 127
    click ({ xOf (0) + 50, 100 });
    EXPECT_EQ (played (*region), "");

    roll->setTool (PianoRollComponent::Select);
    roll->mouseDoubleClick (event ({ xOf (0) + 50, 100 }, { xOf (0) + 50, 100 }, left(), false, 2));
    EXPECT_EQ (played (*region), "");
}

TEST_F (PianoRollTest, DraggingAfterAPencilPressStretchesTheNoteButNeverBelowOneStep)
{
    load ({});
    roll->setTool (PianoRollComponent::Pencil);
    const juce::Point<int> at (xOf (24000), yOf (60));
    press (at);
    // The note follows the drag before the release, so the region can be checked in between.
    // Dragging back to the left of the start stops the end at 24000 + 6000 = 30000.
    dragTo (at, { xOf (60000), at.y });
    EXPECT_EQ (played (*region).fromFirstOccurrenceOf (" ", false, false), "60-@60000");
    dragTo (at, { xOf (0), at.y });
    release (at, { xOf (0), at.y });
    EXPECT_EQ (played (*region).fromFirstOccurrenceOf (" ", false, false), "60-@30000");
    EXPECT_FALSE (roll->isPencilStretching);
}

TEST_F (PianoRollTest, ASelectDragStartsAfterThreePixelsAndSnapsToTheGridOnRelease)
{
    load ({ on (60, 24000), off (60, 48000) });
    roll->gridSize = 0.25f;
    const juce::Point<int> from (xOf (30000), yOf (60));
    press (from);
    dragTo (from, from + juce::Point<int> (3, 0));
    EXPECT_FALSE (roll->isMovingNotes);
    dragTo (from, from + juce::Point<int> (4, 0));
    EXPECT_TRUE (roll->isMovingNotes);

    // 70 pixels right (7000 samples) is a quarter beat (6000) of drag, one row up raises the note.
    const auto to = from + juce::Point<int> (70, -14);
    // Snapping applies to the distance dragged: 7000 / 6000 rounds to one step, so the preview
    // starts at 24000 + 6000 = 30000. Until the release the move exists only in dragPreviewNotes.
    dragTo (from, to);
    ASSERT_EQ (roll->dragPreviewNotes.size(), 1u);
    EXPECT_EQ (roll->dragPreviewNotes[0].start, 30000.0);
    EXPECT_EQ (played (*region), "60+100@24000 60-@48000");   // nothing changes before the release
    release (from, to);
    EXPECT_EQ (played (*region), "61+100@30000 61-@54000");
    EXPECT_EQ (roll->notes.history.getNumUndo(), 0);         // a mouse move has no entry
}

TEST_F (PianoRollTest, ThePressNearTheRightEdgeResizesElsewhereSelects)
{
    load ({ on (60, 0), off (60, 24000) });
    const int right = xOf (0) + roll->geometry().barWidth (24000);
    struct Case { int fromRight; bool resizing; };
    // The bar is 240 pixels wide and ends at x 360. Its last eight pixels start a resize, which
    // leaves the selection alone, while a press at the ninth selects the note. The selection is
    // cleared after each case so that the next count starts from nothing.
    const Case cases[] { { -1, true }, { -3, true }, { -8, true }, { -9, false }, { -100, false } };

    for (const auto& c : cases)
    {
        press ({ right + c.fromRight, yOf (60) });
        EXPECT_EQ (roll->isResizing, c.resizing) << c.fromRight;
        EXPECT_EQ (roll->selectedNotes.count (noteId (60)) == 1, ! c.resizing) << c.fromRight;
        release ({ right + c.fromRight, yOf (60) }, { right + c.fromRight, yOf (60) });
        roll->selectedNotes.clear();
    }

    // Resizing to almost nothing with snap on ends on the grid at least a sixteenth of a beat long.
    const juce::Point<int> edge (right - 3, yOf (60));
    dragGesture (edge, { 130, edge.y });
    EXPECT_EQ (played (*region), "60+100@0 60-@0");
}

TEST_F (PianoRollTest, CommandPressTogglesANoteAndCommandOnEmptySpaceKeepsTheSelection)
{
    load ({ on (60, 0), off (60, 24000), on (64, 0), off (64, 24000) });
    const auto ctrl = left (juce::ModifierKeys::commandModifier);
    click ({ 200, yOf (60) });
    click ({ 200, yOf (64) }, ctrl);
    EXPECT_EQ (roll->selectedNotes.size(), 2u);
    click ({ 200, yOf (64) }, ctrl);
    EXPECT_EQ (roll->selectedNotes.size(), 1u);

    // A command press on empty space still starts a rubber band but does not drop the note
    // selected before.
    press ({ 600, yOf (50) }, ctrl);
    EXPECT_EQ (roll->selectedNotes.size(), 1u);
    EXPECT_TRUE (roll->rubberBand.has_value());
    release ({ 600, yOf (50) }, { 600, yOf (50) }, ctrl);
    EXPECT_FALSE (roll->rubberBand.has_value());
}

TEST_F (PianoRollTest, TheRubberBandSelectsTheNotesItTouchesAndAPressOnEmptySpaceMovesThePlayPosition)
{
    load ({ on (60, 0), off (60, 24000), on (64, 48000), off (64, 72000), on (50, 0), off (50, 24000) });
    double clicked = -1.0;
    roll->onPositionClicked = [&clicked] (double position) { clicked = position; };

    // The band spans rows 66 to 59 and times 12000 to 60000. It only partly covers notes 60 and
    // 64, and touching is enough. Note 50 overlaps it in time but lies below its rows. The
    // selection is already up to date during the drag, before the release.
    const juce::Point<int> from (xOf (12000), yOf (66));
    press (from);
    EXPECT_NEAR (clicked, 12000.0, 1.0 / 0.01);   // within a pixel
    dragTo (from, { xOf (60000), yOf (59) });
    EXPECT_EQ (roll->selectedNotes, (std::set<RegionEvents::Id> { noteId (60), noteId (64) }));
    release (from, { xOf (60000), yOf (59) });
}

TEST_F (PianoRollTest, TheKeyboardColumnPreviewsNotesAndGlides)
{
    load ({});
    juce::StringArray heard;
    roll->onNotePreview = [&heard] (int note, int velocity, bool isOn) { heard.add (juce::String (note) + (isOn ? " on " : " off ") + juce::String (velocity)); };

    const juce::Point<int> key60 (40, yOf (60)), key62 (40, yOf (62));
    // Gliding to another key ends the old note before the new one starts, and moving within the
    // same key sends nothing. Leaving the column and releasing outside it give one note-off
    // between them, not two.
    press (key60);
    dragTo (key60, key62);
    dragTo (key60, { 40, yOf (62) + 2 });
    dragTo (key60, { 300, yOf (62) });
    release (key60, { 300, yOf (62) });
    EXPECT_EQ (heard.joinIntoString (", "), "60 on 100, 60 off 0, 62 on 100, 62 off 0");
    EXPECT_EQ (roll->pressedKey, -1);
}

TEST_F (PianoRollTest, EraserVelocityAndSplitToolsWorkOnTheNoteUnderTheMouse)
{
    load ({ on (60, 0, 80), off (60, 24000) });
    roll->setTool (PianoRollComponent::Velocity);
    const juce::Point<int> at (200, yOf (60));
    // Each pixel upwards adds 1 to the velocity, so 40 pixels take 80 to 120. With shift the same
    // drag counts a quarter, which is 10.
    dragGesture (at, at + juce::Point<int> (0, -40));
    EXPECT_EQ ((*region->getPlayableMessages())[0].getVelocity(), 120);

    press (at);
    dragTo (at, at + juce::Point<int> (0, -40), left (juce::ModifierKeys::shiftModifier));
    release (at, at + juce::Point<int> (0, -40));
    EXPECT_EQ ((*region->getPlayableMessages())[0].getVelocity(), 127);   // 120 + 10, limited

    roll->setTool (PianoRollComponent::Split);
    int changes = 0;
    roll->onNotesChanged = [&changes] { ++changes; };
    // Splitting ends the first half and starts the second at the same sample, both with the old
    // velocity. A split calls onNotesChanged once, so the two splits give two changes.
    click ({ xOf (12000), yOf (60) });
    EXPECT_EQ (playedByTime (*region), "60+127@0 60+127@12000 60-@12000 60-@24000");
    roll->snapEnabled = false;
    click ({ xOf (18000), yOf (60) });   // inside the second half
    EXPECT_EQ (changes, 2);

    roll->setTool (PianoRollComponent::Eraser);
    click ({ xOf (1000), yOf (60) });
    EXPECT_EQ (roll->notes.history.peekUndo()->name, "Delete Note");
    EXPECT_FALSE (played (*region).contains ("@0 "));
}

TEST_F (PianoRollTest, WheelAndPinchStayWithinTheirLimits)
{
    load ({});
    const juce::Point<int> at (400, 300);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;

    // Zooming must keep the time under the mouse in place. The tolerance below is one pixel at the
    // new scale, about 67 samples.
    const double timeUnderMouse = roll->geometry().timeAt (400.0f);
    roll->mouseWheelMove (event (at, at, juce::ModifierKeys (juce::ModifierKeys::commandModifier | juce::ModifierKeys::altModifier)), wheel);
    EXPECT_FLOAT_EQ (roll->pixelsPerSample, 0.015f);
    EXPECT_NEAR (roll->geometry().timeAt (400.0f), timeUnderMouse, 1.0 / 0.015);

    // Command with alt zooms the time axis and command alone the row height. Forty steps go far
    // beyond both upper limits, so the exact values checked afterwards are the limits themselves.
    for (int i = 0; i < 40; ++i)
    {
        roll->mouseWheelMove (event (at, at, juce::ModifierKeys (juce::ModifierKeys::commandModifier | juce::ModifierKeys::altModifier)), wheel);
        roll->mouseWheelMove (event (at, at, juce::ModifierKeys (juce::ModifierKeys::commandModifier)), wheel);
    }

    EXPECT_EQ (roll->pixelsPerSample, 2.0f);
    EXPECT_EQ (roll->noteHeight, 64.0f);
    roll->mouseMagnify (event (at, at, {}), 0.0001f);
    EXPECT_EQ (roll->pixelsPerSample, 0.001f);
    EXPECT_EQ (roll->noteHeight, 4.0f);

    roll->scrollX = 0.0f;
    juce::MouseWheelDetails sideways {};
    sideways.deltaX = 1.0f;
    roll->mouseWheelMove (event (at, at, {}), sideways);
    EXPECT_EQ (roll->scrollX, 0.0f);   // never to the right of the start
    sideways.deltaX = -1.0f;
    roll->mouseWheelMove (event (at, at, {}), sideways);
    EXPECT_EQ (roll->scrollX, -50.0f);

    const float before = roll->scrollY;
    roll->mouseWheelMove (event (at, at, {}), wheel);
    EXPECT_EQ (roll->scrollY, before + 25.0f);
}

// The roll notices that its region is gone: getRegion returns null, the selection reads as empty
// and getNoteAt returns 0, the id for no note. The gestures and the undo then have nothing to work
// on and must simply return.
TEST_F (PianoRollTest, AfterTheRegionIsDeletedGesturesChangeNothing)
{
    load ({ on (60, 0), off (60, 24000) });
    roll->selectAll();
    region.reset();

    EXPECT_EQ (roll->getRegion(), nullptr);
    EXPECT_TRUE (roll->selectedNotes.empty());
    roll->setTool (PianoRollComponent::Pencil);
    click ({ 300, yOf (60) });
    roll->setTool (PianoRollComponent::Select);
    dragGesture ({ 200, yOf (60) }, { 300, yOf (62) });
    roll->mouseDoubleClick (event ({ 300, yOf (60) }, { 300, yOf (60) }, left(), false, 2));
    roll->performUndo();
    EXPECT_EQ (roll->getNoteAt ({ 200, yOf (60) }), 0u);
}
