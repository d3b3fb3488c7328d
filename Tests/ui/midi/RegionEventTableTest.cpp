/*
 * Checks the table that lists a MIDI region's messages as rows of text and writes typed edits back
 * to the region. A test loads messages, acts on the table by row number, and then compares either
 * the row texts or the region itself, written by played() in a compact form such as 60+100@0 for a
 * note-on and 60-@1000 for a note-off. Rows are a snapshot taken by refresh() and ordered by
 * position, so row numbers need not match the order in the region. When the region changes behind
 * the table, the old rows must do no harm until the next refresh.
 */
#include "MidiEditingFixture.h"

#include "ui/midi/RegionEventTable.h"

using namespace midiediting;

namespace
{
class RegionEventTableTest : public TemporaryHomeTest
{
protected:
    std::unique_ptr<MidiRegion> region;
    std::unique_ptr<RegionEventTable> table;

    // The old table goes before the region it points to is replaced. The name is set because the
    // summary line quotes it, and the refresh fills the rows.
    void load (const MidiRegion::Messages& list, double rate = 48000.0)
    {
        table.reset();
        region = makeRegion (list);
        region->name = "Riff";
        table = std::make_unique<RegionEventTable> (region.get(), rate);
        table->refresh();
    }

    // An empty field still leaves its separators, which is why the expected texts of pitch bend
    // and clock rows contain two spaces between bars.
    juce::String rowText (int row) const
    {
        const auto& r = table->getRows()[(size_t) row];
        return juce::StringArray { r.timeText, r.channelText, r.typeText, r.noteText, r.valueText, r.rawHexText }.joinIntoString (" | ");
    }
};
} // namespace

TEST_F (RegionEventTableTest, DecodesEachKindOfMessage)
{
    struct Case { juce::MidiMessage message; const char* row; };
    // Times are divided by the 44100 Hz passed to load() below: 1000 samples give 0.0227 and show
    // as 0.023s. Note 60 is named C4, so 0 is C-1 and 127 is G9. A note-on of velocity 0 is listed
    // as Note Off although its raw bytes still begin with 91. Pitch bend joins two 7-bit halves,
    // low one first: 0x40 * 128 + 0 = 8192. A clock has no channel and shows 0.
    const Case cases[] {
        { on (60, 0, 100), "0 (0.000s) | 1 | Note On | C4 | 100 | 90 3c 64" },
        { off (60, 1000), "1000 (0.023s) | 1 | Note Off | C4 | 0 | 80 3c 00" },
        { juce::MidiMessage (0x91, 0, 0, 5.0), "5 (0.000s) | 2 | Note Off | C-1 | 0 | 91 00 00" },
        { juce::MidiMessage (0x90, 127, 1, 22050.0), "22050 (0.500s) | 1 | Note On | G9 | 1 | 90 7f 01" },
        { juce::MidiMessage (0xE0, 0x00, 0x40, 0.0), "0 (0.000s) | 1 | Pitch Bend | 8192 |  | e0 00 40" },
        { juce::MidiMessage (0xA0, 60, 50, 0.0), "0 (0.000s) | 1 | Aftertouch | 50 |  | a0 3c 32" },
        { juce::MidiMessage (0xB3, 7, 99, 0.0), "0 (0.000s) | 4 | CC | 7 | 99 | b3 07 63" },
        { juce::MidiMessage (0xC0, 5, 0.0), "0 (0.000s) | 1 | Program Change | 5 |  | c0 05" },
        { juce::MidiMessage (0xD0, 5, 0.0), "0 (0.000s) | 1 | Other |  |  | d0 05" },
        { juce::MidiMessage::midiClock(), "0 (0.000s) | 0 | Clock |  |  | f8" },
    };

    for (const auto& c : cases)
    {
        load ({ c.message }, 44100.0);
        ASSERT_EQ (table->getNumRows(), 1);
        EXPECT_EQ (rowText (0), c.row);
    }
}

TEST_F (RegionEventTableTest, FiltersKeepTheirKindsAndRowsAreSortedByPosition)
{
    // The messages are deliberately out of order, and the one at 700 is a note-on of velocity 0,
    // which the filters must treat as a note-off.
    const MidiRegion::Messages list { off (60, 900), juce::MidiMessage (0x90, 62, 0, 700.0), on (60, 100),
                                      juce::MidiMessage::controllerEvent (1, 7, 5).withTimeStamp (50.0), juce::MidiMessage::midiClock().withTimeStamp (10.0) };
    struct Case { int filter; const char* positions; };
    // The clock at 10 passes only when everything is shown, and the unknown filter 99 behaves like
    // allEvents instead of hiding the rows.
    const Case cases[] { { RegionEventTable::allEvents, "10 50 100 700 900" }, { RegionEventTable::notesOnly, "100 700 900" },
                         { RegionEventTable::controllersOnly, "50" }, { RegionEventTable::noteOnOnly, "100" },
                         { RegionEventTable::noteOffOnly, "700 900" }, { 99, "10 50 100 700 900" } };

    for (const auto& c : cases)
    {
        load (list);
        // Setting the filter alone does not touch the rows already built; they are collected anew
        // by the refresh that follows.
        table->filterId = c.filter;
        table->refresh();
        juce::StringArray positions;

        for (const auto& row : table->getRows())
            positions.add (juce::String (row.samplePosition));

        EXPECT_EQ (positions.joinIntoString (" "), c.positions) << c.filter;
        // The total counts the region's messages whatever the filter, while the second number
        // counts the rows that passed it.
        EXPECT_TRUE (table->getSummary().startsWith ("Total: 5 | Shown: " + juce::String (positions.size()) + " | Region: Riff"));
    }
}

TEST_F (RegionEventTableTest, TypedValuesAreReadAsAtoiReadsThemAndClamped)
{
    struct Case { MidiRegion::Messages list; int column; const char* typed; const char* result; bool changed; };
    // Leading blanks and a sign are accepted, reading stops at the first other character, and text
    // without digits counts as 0. So "  -4x" reads as -4 and is raised to channel 1, 20 is lowered
    // to 16, and 300 to 127 (7f). Channel 0 also becomes 1, which the note already has, so the
    // edit reports no change. Positions may be negative. The type column and the value of a pitch
    // bend refuse edits.
    const Case cases[] {
        { { on (60, 0) }, RegionEventTable::channelColumn, "20", "60+100/16@0", true },
        { { on (60, 0) }, RegionEventTable::channelColumn, "0", "60+100@0", false },
        { { on (60, 0, 100, 3) }, RegionEventTable::channelColumn, "  -4x", "60+100@0", true },
        { { on (60, 0) }, RegionEventTable::noteColumn, "abc", "0+100@0", true },
        { { on (60, 0) }, RegionEventTable::noteColumn, "+72 keys", "72+100@0", true },
        { { on (60, 0) }, RegionEventTable::valueColumn, "0", "60-@0", true },                    // becomes a note-off row
        { { juce::MidiMessage (0xB0, 7, 1, 0.0) }, RegionEventTable::valueColumn, "300", "b0:7:7f@0", true },
        { { juce::MidiMessage (0xB0, 7, 1, 0.0) }, RegionEventTable::noteColumn, "10", "b0:a:1@0", true },
        { { on (60, 100) }, RegionEventTable::positionColumn, "-250", "60+100@-250", true },
        { { on (60, 100) }, RegionEventTable::typeColumn, "5", "60+100@100", false },
        { { juce::MidiMessage (0xE0, 0, 64, 0.0) }, RegionEventTable::valueColumn, "5", "e0:0:40@0", false },
    };

    for (const auto& c : cases)
    {
        load (c.list);
        EXPECT_EQ (table->applyEdit (0, c.column, c.typed), c.changed) << c.typed;
        EXPECT_EQ (played (*region), c.result) << c.typed;
    }

    // A number too large for an int stops at the largest int instead of wrapping to a negative
    // one.
    EXPECT_EQ (RegionEventTable::atoiValue ("99999999999"), std::numeric_limits<int>::max());

    // A note-off stored as a note-on of velocity 0 is written back as a note-off.
    load ({ juce::MidiMessage (0x90, 60, 0, 0.0) });
    // The typed 64 becomes a release velocity. Were the status byte left at 0x90, the edit would
    // turn the end of a note into a new note-on.
    ASSERT_TRUE (table->applyEdit (0, RegionEventTable::valueColumn, "64"));
    const auto edited = region->getPlayableMessages()->front();
    EXPECT_EQ (edited.getRawData()[0], 0x80);
    EXPECT_EQ (edited.getRawData()[2], 64);
}

TEST_F (RegionEventTableTest, OfferedTextsDependOnTheColumnAndTheKind)
{
    // The texts offered for editing are plain numbers, not the displayed ones: 61 rather than a
    // note name, 300 without the seconds. For a controller the note column holds the controller
    // number. Columns that cannot be edited, and row 3, which does not exist, give an empty text.
    load ({ on (61, 300, 90), juce::MidiMessage (0xB0, 7, 1, 400.0), juce::MidiMessage (0xE0, 1, 2, 500.0) });
    EXPECT_EQ (table->textForEditing (0, RegionEventTable::positionColumn), "300");
    EXPECT_EQ (table->textForEditing (0, RegionEventTable::noteColumn), "61");
    EXPECT_EQ (table->textForEditing (0, RegionEventTable::valueColumn), "90");
    EXPECT_EQ (table->textForEditing (1, RegionEventTable::noteColumn), "7");
    EXPECT_EQ (table->textForEditing (2, RegionEventTable::noteColumn), "");
    EXPECT_EQ (table->textForEditing (0, RegionEventTable::typeColumn), "");
    EXPECT_EQ (table->textForEditing (3, RegionEventTable::positionColumn), "");
}

TEST_F (RegionEventTableTest, DeletingANoteOnRowLeavesItsNoteOff)
{
    load ({ on (60, 0), off (60, 1000), on (62, 500), off (62, 800) });
    // Row 0 is the note-on at 0, and row 7 does not exist and is skipped. The partner at 1000 is
    // not removed along with its note-on. The result keeps the region's own order, so 1000 comes
    // before 500.
    table->deleteRows ({ 0, 7 });
    EXPECT_EQ (played (*region), "60-@1000 62+100@500 62-@800");
    EXPECT_TRUE (table->getSummary().startsWith ("Total: 3 | Shown: 3"));
}

TEST_F (RegionEventTableTest, AddNoteLandsOnTheRegionsFirstVisibleSample)
{
    auto placed = std::make_unique<MidiRegion> (96000, 48000, 48000.0, nullptr);
    // The region starts 500 samples into its source, so a note placed at 0 would lie before the
    // part that is heard. The new note starts at 500 and lasts 1000 samples.
    placed->sourceStartSample = 500;
    // This table is never refreshed by the test, so the two rows found at the end show that adding
    // a note also rebuilds them.
    RegionEventTable onPlaced (placed.get(), 48000.0);
    onPlaced.addTestNote();
    EXPECT_EQ (played (*placed), "60+127@500 60-@1500");
    EXPECT_EQ (placed->getMessages (0, 2000).size(), 2u);   // the region plays it from its first block
    EXPECT_EQ (onPlaced.getNumRows(), 2);
}

TEST_F (RegionEventTableTest, QuantizeUsesTheNoteValueAtTheTempoAndRate)
{
    // The two starts lie on either side of 3000, the middle of the first step: 2900 goes down to 0
    // and 3100 up to 6000. Each note-off moves with its note, so the lengths 1100 and 400 are
    // kept.
    load ({ on (60, 2900), off (60, 4000), on (62, 3100), off (62, 3500) });
    table->quantizeTo (3, 120.0);   // a sixteenth: 6000 samples
    EXPECT_EQ (playedByTime (*region), "60+100@0 60-@1100 62+100@6000 62-@6400");

    load ({ on (60, 11000), off (60, 12000) });
    table->quantizeTo (1, 120.0);   // a quarter: 24000
    EXPECT_EQ (playedByTime (*region), "60+100@0 60-@1000");
}

TEST_F (RegionEventTableTest, RowsWhoseMessagesWentChangeNothingAndADeletedRegionEmptiesTheRows)
{
    load ({ on (60, 0), off (60, 1000) });
    // The table still shows two rows, the first for a message the region no longer has. An edit or
    // deletion must find its message rather than trust the row number, or it would hit the
    // note-off that now comes first.
    region->setMessageList ({ off (60, 1000) });   // another editor took the note-on away

    EXPECT_TRUE (table->isOutOfDate());
    EXPECT_FALSE (table->applyEdit (0, RegionEventTable::noteColumn, "72"));
    table->deleteRows ({ 0 });
    EXPECT_EQ (played (*region), "60-@1000");

    table->refresh();
    region.reset();
    // A deleted region also counts as out of date. Refreshing then clears the rows and settles the
    // state, so the table does not ask for a refresh forever.
    EXPECT_TRUE (table->isOutOfDate());
    table->refresh();
    EXPECT_EQ (table->getNumRows(), 0);
    EXPECT_FALSE (table->isOutOfDate());
    // Without a region both calls must simply return; reaching the end of the test is the check.
    table->addTestNote();
    table->quantizeTo (1, 120.0);
}
