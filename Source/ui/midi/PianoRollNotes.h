#pragma once

#include "ui/midi/PianoRollHistory.h"
#include "ui/midi/RegionEvents.h"

#include <set>
#include <vector>

/** The piano roll's note layer, without a window: the notes of one MIDI
    region (a note-on with velocity above 0 and the note-off paired with it),
    the grid and tempo they are edited at, the selection, the clipboard and
    the piano roll's own undo history, with the operations that add, delete,
    copy, cut, paste and duplicate notes.

    Notes are named by the id of their note-on (RegionEvents); a selected or
    recorded note that has gone since is skipped. Every change is committed
    to the region, which republishes what playback reads. Without a region
    (none given, or deleted) every operation does nothing. Message thread. */
class PianoRollNotes
{
public:
    using Id = RegionEvents::Id;

    struct ClipboardNote
    {
        int noteNumber = 0;
        double startOffset = 0.0;   // samples after the earliest copied start
        double length = 0.0;        // samples, always above 0
        juce::uint8 velocity = 0;
        int channel = 1;
    };

    /** Where a note was or is to be: the records of a move and its undo. */
    struct NotePositionData
    {
        Id noteOn = 0, noteOff = 0;
        double start = 0.0, end = 0.0;
        int noteNumber = 0;
    };

    PianoRollNotes (MidiRegion* region, double sampleRate);

    MidiRegion* getRegion() const noexcept { return events.getRegion(); }
    bool hasRegion() const noexcept { return getRegion() != nullptr; }

    /** Samples per beat: 60 / tempo x sample rate. */
    double beatLength() const noexcept { return 60.0 / tempo * sampleRate; }
    /** Samples per grid step. */
    double gridStep() const noexcept { return (double) gridSize * beatLength(); }
    /** The nearest multiple of step, halves away from zero (the value itself for a step of 0). */
    static double roundToMultiple (double value, double step) noexcept;

    // ---- notes ----------------------------------------------------------------
    /** The note-off paired with a note-on (see RegionEvents::findNoteOff), or 0. */
    Id findNoteOffForNoteOn (Id noteOn);
    /** Adds one note (snapped to the grid when snap is on, at least 10 ms
        long, channel 1..16, note number's low seven bits, velocity byte at
        most 127), sorts the list by time and commits; returns its note-on, 0
        without region. Pushes no undo entry. */
    Id addNotePair (int noteNumber, double start, double length, int velocity, int channel);
    /** The same without the commit, for callers adding many notes at once. */
    Id addNotePairUncommitted (int noteNumber, double start, double length, int velocity, int channel);
    /** Removes the note; pushes "Delete Note" when it has a note-off. */
    void deleteNotePair (Id noteOn);

    // ---- selection and clipboard -------------------------------------------------
    /** Selects every note-on of the region; only clears the selection without region. */
    void selectAll();
    void copySelected();
    /** Copies, then removes the selected notes ("Cut Notes"); false when nothing was selected. */
    bool cutSelected();
    /** Appends the clipboard's notes from time on ("Paste Notes"); false when the clipboard is empty. */
    bool pasteAtPosition (double time);
    /** Appends copies of the selected notes one span later ("Duplicate Notes"); false for an empty selection. */
    bool duplicateSelected();

    /** The selected note-ons that still exist, in selection order. */
    std::vector<Id> liveSelection();
    /** Drops selected ids whose events have gone. */
    void pruneSelection();

    void performUndo() { history.undo(); }
    void performRedo() { history.redo(); }

    RegionEvents events;
    double sampleRate;
    double tempo = 120.0;            // beats per minute
    bool snapEnabled = true;
    float gridSize = 0.25f;          // beats
    double playheadPosition = -1.0;  // samples on the region's time line, -1 for none
    std::set<Id> selectedNotes;
    std::vector<ClipboardNote> clipboard;
    double clipboardStart = 0.0;
    PianoRollHistory history;

private:
    /** A note as an undo entry keeps it: both messages with their ids. */
    struct RecordedNote
    {
        Id onId = 0, offId = 0;
        juce::MidiMessage on, off;
    };

    /** Pushes an entry for notes just appended: undo takes them out (keeping
        what they were then), redo brings them back under their ids. */
    void pushAppendedNotes (const juce::String& name, std::vector<Id> appended);

    std::vector<RecordedNote> recordSelectedNotes();
    void restoreNotes (const std::vector<RecordedNote>& notes);
};
