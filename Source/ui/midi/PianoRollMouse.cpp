/*
 * Turns mouse events into edits, scrolling and zooming of the piano roll. The gesture state lives
 * in the roll, not here: down sets the flags and start values for one kind of gesture, drag tests
 * those flags in a fixed order and serves the first that matches, and up finishes the edit and
 * clears them. Pencil and velocity drags change the stored notes as the mouse moves, while moves
 * and resizes are written only on release, from preview values. Edits to stored events are
 * followed by notesChanged and a repaint.
 */
#include "ui/midi/PianoRollMouse.h"

#include "ui/midi/NoteTransforms.h"
#include "ui/midi/PianoRollComponent.h"
#include "ui/widgets/WidgetImages.h"

#include <cmath>

// Chooses the cursor when no button is held. Outside the keyboard column only the Select tool
// looks at what lies under the pointer.
void PianoRollMouse::move (const juce::MouseEvent& e)
{
    const auto point = e.getPosition();

    if (point.x >= 0 && point.x < roll.keyboardWidth)
        return roll.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    if (roll.currentTool != PianoRollComponent::Select)
        return;

    if (const auto note = roll.getNoteAt (point); note != 0)
    {
        const auto& on = *roll.notes.events.find (note);
        const auto* off = roll.notes.events.find (roll.findNoteOffForNoteOn (note));
        const auto g = roll.geometry();
        // A note without a note-off counts as length 0, which still gives a bar 2 pixels wide.
        const int right = g.xForTime (on.getTimeStamp()) + g.barWidth (off != nullptr ? off->getTimeStamp() - on.getTimeStamp() : 0.0);

        // The resize zone reaches from 8 pixels inside the right edge to 4 beyond it: for an edge
        // at 200, x 192 to 204. It is tested before the velocity handle and wins where they
        // overlap.
        if (point.x >= right - 8 && point.x <= right + 4)
            roll.setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
        else if (roll.isOverVelocityHandle (point, note))
            roll.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
        else
            roll.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        return;
    }

    roll.setMouseCursor (roll.cursorFor (roll.currentTool));
}

// Shared by the Eraser tool and the Pencil's right button. The id leaves the selection before the
// pair is deleted, so selectionChanged does not find a deleted note there.
void PianoRollMouse::eraseAt (juce::Point<int> point)
{
    const auto note = roll.getNoteAt (point);

    if (note == 0)
        return;

    roll.selectedNotes.erase (note);
    roll.deleteNotePair (note);
    roll.selectionChanged();
    roll.notesChanged();
    roll.repaint();
}

// Starts a gesture. The middle button is tested first, so panning works with any tool and over the
// keyboard column too; then come the keys, and only then the current tool.
void PianoRollMouse::down (const juce::MouseEvent& e)
{
    const auto point = e.getPosition();
    roll.lastMousePosition = point;
    roll.grabKeyboardFocus();

    if (e.mods.isMiddleButtonDown())
    {
        roll.isPanning = true;
        roll.panAnchor = point;
        roll.setMouseCursor (WidgetImages::cursor (juce::MouseCursor::DraggingHandCursor));
        return;
    }

    const auto g = roll.geometry();

    if (point.x >= 0 && point.x < roll.keyboardWidth)
    {
        // Limited to 0..127, so a press above or below the keys plays the nearest end key. A
        // pressedKey of 0 or more marks the key gesture for drag and up.
        roll.pressedKey = g.noteAt ((float) point.y, true);
        roll.preview (roll.pressedKey, 100, true);
        roll.repaint();
        return;
    }

    switch (roll.currentTool)
    {
        case PianoRollComponent::Pencil:
        {
            if (point.x <= roll.keyboardWidth)
                break;

            if (e.mods.isRightButtonDown())
                return eraseAt (point);

            // The row is left unlimited so that presses outside the notes can be told apart. The
            // number is checked as well, because the move into the scale can leave the range: row
            // 127 has remainder 7, and a scale whose nearest pitch class is 8 gives 128.
            const int row = g.noteAt ((float) point.y, false);
            const int number = PianoRollGeometry::moveIntoScale (row, roll.scalePitchClasses);

            // Presses off the 128 rows (the empty space scrolled into view) draw nothing.
            if (! juce::isPositiveAndBelow (row, 128) || ! juce::isPositiveAndBelow (number, 128))
                break;

            // Velocity follows the height of the press in the whole component: 127 at the top, 63
            // halfway down, and at least 1 at the bottom.
            const int velocity = juce::jlimit (1, 127, (int) ((1.0f - (float) point.y / (float) roll.getHeight()) * 127.0f));
            const auto id = roll.addNotePair (number, roll.snappedTimeAt ((float) point.x), roll.notes.gridStep(), velocity, 1);

            // An id of 0 means no note was added, so no stretch begins. Otherwise the start is
            // kept, since drag needs it to hold the note to its least length.
            if (id != 0)
            {
                roll.pencilNote = id;
                roll.pencilNoteOff = roll.findNoteOffForNoteOn (id);
                roll.pencilNoteStart = roll.notes.events.find (id)->getTimeStamp();
                roll.isPencilStretching = roll.pencilNoteOff != 0;
                roll.notesChanged();
                roll.repaint();
            }
            break;
        }

        case PianoRollComponent::Eraser:
            eraseAt (point);
            break;

        case PianoRollComponent::Velocity:
            if (const auto note = roll.getNoteAt (point); note != 0)
            {
                const int velocity = roll.notes.events.find (note)->getVelocity();
                roll.isVelocityDragging = true;
                roll.activeNote = note;
                roll.velocityDragStartValues[note] = velocity;
                // The drag measures from this point and this velocity, not from the previous
                // event, so rounding does not add up.
                roll.velocityDragStartY = point.y;
                roll.velocityDragStartVelocity = velocity;
                roll.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
                roll.repaint();
            }
            break;

        case PianoRollComponent::Split:
            if (const auto note = roll.getNoteAt (point); note != 0)
            {
                const double t = roll.snappedTimeAt ((float) point.x);
                const auto offId = roll.findNoteOffForNoteOn (note);
                const auto on = *roll.notes.events.find (note);

                // The cut must fall strictly inside the note, or one half would have no length. A
                // note from 0 to 1000 cut at 400 becomes 0 to 400 and 400 to 1000, with the same
                // pitch, velocity and channel.
                if (auto* off = roll.notes.events.find (offId); off != nullptr && on.getTimeStamp() < t && t < off->getTimeStamp())
                {
                    // Read before the note-off moves, because the second half's length depends on
                    // the old end.
                    const double end = off->getTimeStamp();
                    off->setTimeStamp (t);
                    roll.addNotePair (on.getNoteNumber(), t, end - t, on.getVelocity(), on.getChannel());
                }

                roll.notesChanged();
                roll.repaint();
            }
            break;

        default:
            roll.handleSelectTool (e);
            break;
    }
}

// Each gesture returns after its own block, so the order of the tests decides which one gets the
// event. Moving and resizing come last.
void PianoRollMouse::drag (const juce::MouseEvent& e)
{
    const auto point = e.getPosition();
    roll.lastMousePosition = point;
    const auto g = roll.geometry();

    if (roll.pressedKey >= 0)
    {
        // Leaving the column ends the key gesture, so coming back with the button still down does
        // not play again.
        if (point.x < 0 || point.x >= roll.keyboardWidth)
        {
            roll.preview (roll.pressedKey, 0, false);
            roll.pressedKey = -1;
            roll.repaint();
        }
        else if (const int p = g.noteAt ((float) point.y, true); p != roll.pressedKey)
        {
            roll.preview (roll.pressedKey, 0, false);
            roll.pressedKey = p;
            roll.preview (p, 100, true);
            roll.repaint();
        }
        return;
    }

    if (roll.isPanning)
    {
        // The anchor follows the pointer, so each event adds only the latest step. scrollX is held
        // at 0 or below, which keeps the region's start from moving right of the keyboard's edge.
        roll.scrollY += (float) (point.y - roll.panAnchor.y);
        roll.scrollX = juce::jmin (0.0f, roll.scrollX + (float) (point.x - roll.panAnchor.x));
        roll.panAnchor = point;
        roll.repaint();
        return;
    }

    if (roll.currentTool == PianoRollComponent::Pencil && roll.isPencilStretching && roll.pencilNoteOff != 0)
    {
        // A note taken away under the gesture (by another editor) is left alone.
        if (auto* off = roll.notes.events.find (roll.pencilNoteOff); off != nullptr && roll.notes.events.contains (roll.pencilNote))
        {
            // The note stays at least one grid step long, even with the pointer left of its start:
            // start 1000 and step 500 give an end of 1500 or later.
            const double end = juce::jmax (roll.snappedTimeAt ((float) point.x), roll.pencilNoteStart + roll.notes.gridStep());

            // Snapping gives the same end for many pointer positions, so nothing is committed
            // until it changes.
            if (end != off->getTimeStamp())
            {
                off->setTimeStamp (end);
                roll.notes.events.commit();
                roll.notesChanged();
                roll.repaint();
            }
        }
        return;
    }

    if (roll.isVelocityDragging && roll.activeNote != 0)
    {
        if (auto* note = roll.notes.events.find (roll.activeNote))
        {
            // One pixel is one velocity step, or a quarter with Shift: 40 pixels up adds 40, or
            // 10. The lower limit is 1 because a MIDI note-on with velocity 0 means note-off.
            const double k = e.mods.isShiftDown() ? 0.25 : 1.0;
            const int v = juce::jlimit (1, 127, (int) std::round ((roll.velocityDragStartY - point.y) * k) + roll.velocityDragStartVelocity);
            const int before = note->getVelocity();

            // The message is rebuilt from its own status and note bytes with the new velocity and
            // the same time, so pitch and channel stay as they were.
            if (note->isNoteOnOrOff())
            {
                *note = juce::MidiMessage (note->getRawData()[0], note->getRawData()[1], v, note->getTimeStamp());
                roll.notes.events.commit();
            }

            if (roll.onVelocityChanged)
                roll.onVelocityChanged (roll.activeNote, before, v);

            roll.repaint();
        }
        return;
    }

    if (roll.isRubberBanding)
    {
        // Taking the smaller corner and the absolute distances lets the band be drawn in any
        // direction: from (300, 200) to (250, 260) gives x 250, y 200, width 50, height 60.
        const auto band = juce::Rectangle<int> (juce::jmin (point.x, roll.dragStartPoint.x), juce::jmin (point.y, roll.dragStartPoint.y),
                                                std::abs (point.x - roll.dragStartPoint.x), std::abs (point.y - roll.dragStartPoint.y));
        roll.rubberBand = band;

        // Without Command the selection is rebuilt at each event, so notes the band has left drop
        // out. With it, notes once touched stay selected.
        if (! e.mods.isCommandDown())
            roll.selectedNotes.clear();

        for (const auto& [id, bar] : roll.noteBars())
            if (band.intersects (bar.withTrimmedBottom (1)))
                roll.selectedNotes.insert (id);

        roll.repaint();
        return;
    }

    if (roll.currentTool != PianoRollComponent::Select && roll.currentTool != 3)
        return;

    // Up to 3 pixels either way still counts as a click. Past that, the original positions are
    // stored once, since the offsets below are measured from the press.
    if (! roll.isMovingNotes)
    {
        if (std::abs (point.x - roll.dragStartPoint.x) <= 3 && std::abs (point.y - roll.dragStartPoint.y) <= 3)
            return;

        roll.isMovingNotes = true;
        roll.storeOriginalNotePositions();
    }

    double dt = (double) ((float) (point.x - roll.dragStartPoint.x) / roll.pixelsPerSample);

    // Snap rounds the distance moved to quarter beats, whatever the grid size: with a beat of
    // 24000 samples, 8000 becomes 6000. The grid itself is applied in up.
    if (roll.snapEnabled)
        dt = PianoRollNotes::roundToMultiple (dt, 0.25 * roll.notes.beatLength());

    // Screen y grows downward, hence the minus sign. Truncation asks for a full row: at a row
    // height of 14, 13 pixels up gives 0 and 14 gives 1.
    const int dp = (int) (-(float) (point.y - roll.dragStartPoint.y) / roll.noteHeight);

    if (roll.isResizing && roll.activeNote != 0 && roll.activeNoteOff != 0)
        roll.handleResizeDrag (dt);
    else if (! roll.selectedNotes.empty())
        roll.handleMoveDrag (dt, dp);

    roll.repaint();
}

void PianoRollMouse::up (const juce::MouseEvent&)
{
    if (roll.pressedKey >= 0)
    {
        roll.preview (roll.pressedKey, 0, false);
        roll.pressedKey = -1;
        roll.repaint();
        return;
    }

    roll.setMouseCursor (roll.cursorFor (roll.currentTool));
    const bool dragStarted = roll.isMovingNotes;
    // If the note vanished during the drag, the starting velocity stands in for the final one, so
    // no change is reported.
    const auto* velocityNote = roll.isVelocityDragging ? roll.notes.events.find (roll.activeNote) : nullptr;
    const int finalVelocity = velocityNote != nullptr ? velocityNote->getVelocity() : roll.velocityDragStartVelocity;
    roll.isPanning = roll.isRubberBanding = false;
    roll.rubberBand.reset();

    if (dragStarted && roll.isResizing && roll.activeNote != 0 && roll.activeNoteOff != 0)
    {
        const auto* on = roll.notes.events.find (roll.activeNote);

        if (auto* off = roll.notes.events.find (roll.activeNoteOff); on != nullptr && off != nullptr)
        {
            const double start = on->getTimeStamp();
            // With snap off the note keeps at least a sixteenth of a beat, 1500 samples for a beat
            // of 24000.
            double end = juce::jmax (roll.resizePreviewEnd, start + 0.0625 * roll.notes.beatLength());

            if (roll.snapEnabled)
                end = PianoRollNotes::roundToMultiple (end, roll.notes.gridStep());

            off->setTimeStamp (end);
            roll.notes.events.commit();
            roll.notesChanged();
        }
    }

    // The drag has already stored the velocity; only the notice remains, and dragging back to the
    // starting value gives none.
    if (roll.isVelocityDragging && finalVelocity != roll.velocityDragStartVelocity)
        roll.notesChanged();

    if (dragStarted && ! roll.selectedNotes.empty() && (roll.currentTool == PianoRollComponent::Select || roll.currentTool == 3) && ! roll.dragPreviewNotes.empty())
    {
        // Pairs are taken before any note moves, so each note-on keeps its own note-off even when
        // notes are moved across others of the same pitch.
        const auto pairs = roll.notes.events.pairAll();

        for (const auto& moved : roll.dragPreviewNotes)
        {
            const auto off = pairs.find (moved.noteOn);

            if (off == pairs.end())
                continue;

            double s = moved.start, e = moved.end;

            if (roll.snapEnabled)
            {
                // The start snaps and the end shifts by the same amount, which keeps the length:
                // with a step of 6000, 7000 to 10000 becomes 6000 to 9000.
                const double snapped = PianoRollNotes::roundToMultiple (s, roll.notes.gridStep());
                e += snapped - s;
                s = snapped;
            }

            NoteTransforms::placeNote (roll.notes.events, moved.noteOn, off->second, s, e, moved.noteNumber);
        }

        roll.notes.events.commit();
        roll.notesChanged();
    }

    if (roll.isPencilStretching)
    {
        roll.notes.events.commit();
        roll.notesChanged();
        // Cleared here because endGesture leaves the pencil's state alone.
        roll.isPencilStretching = false;
        roll.pencilNote = roll.pencilNoteOff = 0;
    }

    endGesture();
    roll.repaint();
}

// Drops the state of move, resize and velocity gestures. up calls it last, since the steps before
// it still read the active note and the previews.
void PianoRollMouse::endGesture()
{
    roll.isResizing = roll.isVelocityDragging = roll.isMovingNotes = false;
    roll.activeNote = roll.activeNoteOff = 0;
    roll.velocityDragStartValues.clear();
    roll.moveStartPositions.clear();
    roll.dragPreviewNotes.clear();
    roll.resizePreviewEnd = 0.0;
}

void PianoRollMouse::doubleClick (const juce::MouseEvent& e)
{
    const auto point = e.getPosition();

    if ((roll.currentTool != PianoRollComponent::Select && roll.currentTool != 3) || point.x <= roll.keyboardWidth)
        return;

    const int row = roll.geometry().noteAt ((float) point.y, false);
    const int number = PianoRollGeometry::moveIntoScale (row, roll.scalePitchClasses);

    if (! juce::isPositiveAndBelow (row, 128) || ! juce::isPositiveAndBelow (number, 128))
        return;

    // Takes the same pitch and range rules as the Pencil, but a fixed velocity of 100 and no
    // stretching afterwards.
    if (roll.addNotePair (number, roll.snappedTimeAt ((float) point.x), roll.notes.gridStep(), 100, 1) != 0)
    {
        roll.notesChanged();
        roll.repaint();
    }
}

// Ctrl or Command zooms the row height, or time when Alt is held as well. Shift or a mostly
// sideways wheel scrolls through time, and anything else scrolls the rows.
void PianoRollMouse::wheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto point = e.getPosition();

    if (e.mods.isCtrlDown() || e.mods.isCommandDown())
    {
        const float factor = 1.0f + wheel.deltaY;

        if (e.mods.isAltDown())
        {
            // The time under the pointer is read before the zoom, and scrollX then takes up the
            // shift. With a column of 120, no scroll and source start 0, x 320 at 0.02 is sample
            // 10000; at 0.03 it would land on 420, so scrollX becomes -100.
            const double t = roll.geometry().timeAt ((float) point.x);
            roll.pixelsPerSample = juce::jlimit (0.001f, 2.0f, roll.pixelsPerSample * factor);
            roll.scrollX = (float) (point.x - (roll.keyboardWidth + (int) (roll.scrollX + roll.pixelsPerSample * (t - roll.notes.events.getSourceStart())))) + roll.scrollX;
        }
        else
        {
            const int row = (int) (((float) point.y - roll.scrollY) / roll.noteHeight);
            roll.noteHeight = juce::jlimit (4.0f, 64.0f, roll.noteHeight * factor);
            // Puts the top edge of the row that was under the pointer at the pointer: y 140 at
            // height 14 is row 10, whose top goes to 280 at height 28, so scrollY becomes -140.
            roll.scrollY = (float) (point.y - (int) ((float) row * roll.noteHeight + roll.scrollY)) + roll.scrollY;
        }
    }
    else if (e.mods.isShiftDown() || std::abs (wheel.deltaX) > std::abs (wheel.deltaY))
    {
        // A plain wheel with Shift may report only deltaY, so that is used when deltaX is 0. One
        // unit scrolls 50 pixels.
        const float d = wheel.deltaX != 0.0f ? wheel.deltaX : wheel.deltaY;
        roll.scrollX = juce::jmin (0.0f, roll.scrollX + d * 50.0f);
    }
    else
    {
        roll.scrollY += wheel.deltaY * 50.0f;
    }

    roll.repaint();
}

// A pinch scales both axes together within the wheel's limits and leaves the scroll offsets alone,
// so the view does not stay centred on the pointer.
void PianoRollMouse::magnify (const juce::MouseEvent&, float scale)
{
    roll.pixelsPerSample = juce::jlimit (0.001f, 2.0f, roll.pixelsPerSample * scale);
    roll.noteHeight = juce::jlimit (4.0f, 64.0f, roll.noteHeight * scale);
    roll.repaint();
}
