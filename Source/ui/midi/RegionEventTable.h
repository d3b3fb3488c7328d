#pragma once

#include "ui/midi/RegionMidiEvent.h"

#include <vector>

/** The event table's content without a window: one row per message of a
    MIDI region (no pairing), filtered, sorted by position, with the edits
    the table offers: deleting rows, changing one value of a row, adding a
    test note and quantizing the notes.

    Rows name their messages by id (RegionEvents), so a row whose message
    has gone changes nothing; every change goes to the region through its
    edit path and the rows are rebuilt. Message thread. */
class RegionEventTable
{
public:
    enum Filter { allEvents = 1, notesOnly, controllersOnly, noteOnOnly, noteOffOnly };
    enum Column { positionColumn = 1, channelColumn, typeColumn, noteColumn, valueColumn, rawHexColumn };

    RegionEventTable (MidiRegion* region, double sampleRate);

    MidiRegion* getRegion() const noexcept { return events.getRegion(); }

    /** Rebuilds the rows from the region (empty once the region has gone). */
    void refresh();
    /** Whether the region changed (or went) since the rows were built. */
    bool isOutOfDate() const;

    const std::vector<RegionMidiEvent>& getRows() const noexcept { return rows; }
    int getNumRows() const noexcept { return (int) rows.size(); }
    /** "Total: n | Shown: m | Region: name" as of the last refresh with a region. */
    const juce::String& getSummary() const noexcept { return summary; }

    static bool passes (int filterId, const juce::MidiMessage& message);
    int filterId = allEvents;

    /** Deletes the messages of the given rows (rows beyond the list ignored). */
    void deleteRows (const std::vector<int>& rowNumbers);

    /** The text a cell offers for editing. */
    juce::String textForEditing (int row, int column) const;
    /** Applies a typed value (read as atoi reads it, then clamped) to a cell;
        true when the message changed. */
    bool applyEdit (int row, int column, const juce::String& text);

    /** A note 60 at velocity 127 from the region's first visible sample, 1000 samples long. */
    void addTestNote();

    /** Quantizes the notes to a note value (1 quarter, 2 eighth, 3 sixteenth, 4 thirty-second) at a tempo. */
    void quantizeTo (int noteValueItem, double tempo);

    /** The C library's atoi: blanks skipped, a sign, the digits up to the first other character. */
    static int atoiValue (const juce::String& text);

private:
    RegionEvents events;
    double sampleRate;
    std::vector<RegionMidiEvent> rows;
    juce::String summary;
    MidiRegion::PlayableMessages builtFrom;
    bool builtWithRegion = false;
};
