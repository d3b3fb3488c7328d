#pragma once

#include "ui/midi/PianoRollNotes.h"

/** What the piano roll does to the timing, pitch, length and velocity of the
    selected notes. Each operation pairs the region's notes once, changes only
    selected notes that have a note-off (unless it says otherwise), commits
    the region, and answers whether it changed anything the owner must show
    (the owner then tells its listeners and repaints). Only a move pushes an
    undo entry. Message thread. */
namespace NoteTransforms
{
    /** Starts to the nearest multiple of a whole note / division; lengths kept. */
    bool quantize (PianoRollNotes& notes, int division);
    /** Random shifts of up to a hundredth of a beat and of -10..9 velocity steps. */
    bool humanize (PianoRollNotes& notes, juce::Random& random);
    /** Note numbers moved by semitones, limited to 0..127; refreshes also with an empty selection. */
    bool transpose (PianoRollNotes& notes, int semitones);
    /** Starts and lengths scaled by factor about the earliest selected start. */
    bool stretch (PianoRollNotes& notes, float factor);
    /** Moves by dt samples (not before 0; snapped to the grid when snap is on
        and dt is not 0) and dp semitones; pushes "Move Notes" when any note moved. */
    bool move (PianoRollNotes& notes, double dt, int dp);
    /** Ends moved by delta, each note at least a sixteenth of a beat long. */
    bool resize (PianoRollNotes& notes, double delta);
    /** Velocities of every selected note-on times factor, truncated, limited to 1..127. */
    bool scaleVelocities (PianoRollNotes& notes, float factor);
    /** The selected notes mirrored in time inside the span they cover. */
    bool reverse (PianoRollNotes& notes);

    /** Gives the note its start, end and number (only note, note-off and
        aftertouch messages take a number). False when either message has gone. */
    bool placeNote (RegionEvents& events, RegionEvents::Id on, RegionEvents::Id off, double start, double end, int noteNumber);
}
