/*
 * Tests the note editing under the piano roll without any component: pairing note-ons with
 * note-offs, adding, copying, pasting, cutting, duplicating, and the undo history. Each editing
 * test makes a region, wraps it in PianoRollNotes through notesOf, and compares the region's
 * messages as text in list order, with /3 marking channel 3. Notes are addressed by ids that the
 * editor gives to the region's events, so the helpers look up an id by note number and time. Undo
 * and redo have to find their notes through such ids too.
 */
#include "MidiEditingFixture.h"

#include "ui/midi/NoteTransforms.h"
#include "ui/midi/PianoRollNotes.h"

using namespace midiediting;

namespace
{
class PianoRollNotesTest : public TemporaryHomeTest
{
protected:
    /** Notes at tempo 120 and 48 kHz: a beat is 24000 samples, a sixteenth 6000. */
    PianoRollNotes notesOf (MidiRegion& region)
    {
        PianoRollNotes notes (&region, 48000.0);
        notes.tempo = 120.0;
        return notes;
    }

    /** The id of the first note-on of that number and time in the editor's list. */
    static RegionEvents::Id idOf (PianoRollNotes& notes, int note, double time)
    {
        // The editor's list may lag behind the region, so it is brought up to date before the
        // search. The time is compared exactly, and 0 means that no note-on matched.
        notes.events.sync();

        for (const auto& e : notes.events.getEvents())
            if (e.message.isNoteOn() && e.message.getNoteNumber() == note && e.message.getTimeStamp() == time)
                return e.id;

        return 0;
    }

    static double timeOf (PianoRollNotes& notes, RegionEvents::Id id)
    {
        const auto* m = notes.events.find (id);
        return m != nullptr ? m->getTimeStamp() : -1.0;
    }
};
} // namespace

TEST_F (PianoRollNotesTest, PairsTheKthNoteOnWithTheKthNoteOffOfItsChannelAndNumberByTime)
{
    struct Case
    {
        const char* what;
        MidiRegion::Messages list;
        double noteOnTime;
        double expectedOffTime;   // -1: none
    };

    // Only the rank in time counts within one channel and note number. With note-ons at 0 and 100
    // and note-offs at 50 and 150, the first takes 50 and the second 150, in whatever order the
    // list holds them. By the same rule a single note-off at 100 belongs to a note-on at 500.
    const Case cases[] {
        { "first on, first off", { on (60, 0), on (60, 100), off (60, 50), off (60, 150) }, 0, 50 },
        { "second on, second off", { on (60, 0), on (60, 100), off (60, 50), off (60, 150) }, 100, 150 },
        { "offs listed late first", { on (60, 0), on (60, 100), off (60, 150), off (60, 50) }, 0, 50 },
        { "velocity 0 is an off", { on (60, 0), juce::MidiMessage (0x90, 60, 0, 80.0) }, 0, 80 },
        { "other channel never pairs", { on (60, 0, 100, 2), off (60, 80, 1) }, 0, -1 },
        { "earlier off pairs anyway", { on (60, 500), off (60, 100) }, 500, 100 },
        { "other note number never pairs", { on (60, 0), off (61, 80) }, 0, -1 },
    };

    for (const auto& c : cases)
    {
        auto region = makeRegion (c.list);
        auto notes = notesOf (*region);
        const auto offId = notes.findNoteOffForNoteOn (idOf (notes, 60, c.noteOnTime));
        EXPECT_EQ (timeOf (notes, offId), c.expectedOffTime) << c.what;
        // pairAll is keyed by the note-on's id and leaves out note-ons without a partner, so it
        // must agree with the single lookup above.
        EXPECT_EQ (notes.events.pairAll().count (idOf (notes, 60, c.noteOnTime)) == 1, c.expectedOffTime >= 0) << c.what;
    }
}

TEST_F (PianoRollNotesTest, AddNotePairSnapsLimitsAndSortsWhatItAdds)
{
    struct Case
    {
        bool snap;
        int note, velocity, channel;
        double start, length;
        const char* expected;
    };

    // With snap on, 6100 goes to 6000 and a length of 5000 to 6000, while 100 would round to 0 and
    // is raised to 24000 / 16 = 1500. With snap off the shortest length is 480 samples. A velocity
    // of 300 keeps its low byte, 300 - 256 = 44, whereas 200 fits a byte and is limited to 127.
    // Note 130 keeps its low seven bits, 130 - 128 = 2.
    const Case cases[] {
        { true, 60, 100, 1, 6100, 5000, "60+100@6000 60-@12000" },   // start to the grid, length to a quarter beat
        { true, 60, 100, 1, 0, 100, "60+100@0 60-@1500" },           // at least a sixteenth of a beat
        { false, 60, 100, 1, 0, 100, "60+100@0 60-@480" },           // at least 10 ms
        { false, 60, 300, 0, 0, 1000, "60+44@0 60-@1000" },          // velocity as a byte; channel 0 is 1
        { false, 60, 200, 17, 0, 1000, "60+127/16@0 60-/16@1000" },  // channel 17 is 16
        { false, 130, 100, 1, 0, 1000, "2+100@0 2-@1000" },          // the low seven bits of the number
    };

    for (const auto& c : cases)
    {
        // The notes at 3000 and 4000 lie between the added events in time, so the sort check would
        // fail if the new pair were just appended.
        auto region = makeRegion ({ on (50, 3000), off (50, 4000) });
        auto notes = notesOf (*region);
        notes.snapEnabled = c.snap;
        const auto id = notes.addNotePair (c.note, c.start, c.length, c.velocity, c.channel);

        ASSERT_NE (id, 0u);
        auto list = *region->getPlayableMessages();
        EXPECT_TRUE (std::is_sorted (list.begin(), list.end(), [] (auto& a, auto& b) { return a.getTimeStamp() < b.getTimeStamp(); }));
        list.erase (std::remove_if (list.begin(), list.end(), [] (auto& m) { return m.getNoteNumber() == 50; }), list.end());
        juce::StringArray words;

        for (const auto& m : list)
            words.add (word (m));

        EXPECT_EQ (words.joinIntoString (" "), c.expected) << c.note << " " << c.start << " " << c.length;
        EXPECT_EQ (notes.history.getNumUndo(), 0);
    }
}

TEST_F (PianoRollNotesTest, CopyKeepsOffsetsAndPasteAppendsThemAtTheTime)
{
    auto region = makeRegion ({ on (60, 1000, 90), off (60, 1400), on (62, 1500, 80, 3), off (62, 2500, 3),
                                on (64, 3000, 70), off (64, 3100), on (65, 4000), /* no note-off */ });
    auto notes = notesOf (*region);
    notes.selectAll();
    notes.copySelected();

    // The clipboard is anchored at the earliest start, 1000. The notes keep their offsets of 0,
    // 500 and 2000 from it and so land at 10000, 10500 and 12000, with their own velocities and
    // channels.
    EXPECT_EQ (notes.clipboardStart, 1000.0);
    ASSERT_EQ (notes.clipboard.size(), 3u);   // the note without a note-off is not copied

    ASSERT_TRUE (notes.pasteAtPosition (10000.0));
    EXPECT_EQ (played (*region).fromFirstOccurrenceOf ("65+100@4000 ", false, false),
               "60+90@10000 60-@10400 62+80/3@10500 62-/3@11500 64+70@12000 64-@12100");
    EXPECT_EQ (notes.history.peekUndo()->name, "Paste Notes");
}

TEST_F (PianoRollNotesTest, PasteUndoRedoUndoLeavesTheRegionAsBefore)
{
    auto region = makeRegion ({ on (60, 0), off (60, 1000) });
    auto notes = notesOf (*region);
    const auto before = played (*region);

    notes.selectAll();
    notes.copySelected();
    notes.pasteAtPosition (5000.0);
    const auto pasted = played (*region);

    notes.performUndo();
    EXPECT_EQ (played (*region), before);
    notes.performRedo();
    EXPECT_EQ (played (*region), pasted);
    notes.performUndo();
    EXPECT_EQ (played (*region), before);
}

TEST_F (PianoRollNotesTest, PasteWithAnEmptyClipboardPushesNothingAndKeepsRedo)
{
    auto region = makeRegion ({ on (60, 0), off (60, 1000) });
    auto notes = notesOf (*region);
    // Undoing a dummy entry leaves one entry to redo. A push would clear it, so a paste that has
    // nothing to add must return before it touches the history.
    notes.history.push ("Edit", [] {}, [] {});
    notes.performUndo();

    EXPECT_FALSE (notes.pasteAtPosition (0.0));
    EXPECT_EQ (notes.history.getNumUndo(), 0);
    EXPECT_EQ (notes.history.getNumRedo(), 1);
}

TEST_F (PianoRollNotesTest, CutNotesComeBackAtTheEndOfTheListAndRedoRemovesThemAgain)
{
    auto region = makeRegion ({ on (60, 0), off (60, 1000), on (64, 2000), off (64, 3000) });
    auto notes = notesOf (*region);
    notes.snapEnabled = false;
    notes.selectedNotes = { idOf (notes, 60, 0) };

    ASSERT_TRUE (notes.cutSelected());
    EXPECT_EQ (played (*region), "64+100@2000 64-@3000");
    EXPECT_TRUE (notes.selectedNotes.empty());

    // Undo appends the restored notes instead of putting them back in their old place. The list is
    // then no longer in time order, and the notes come back unselected.
    notes.performUndo();
    EXPECT_EQ (played (*region), "64+100@2000 64-@3000 60+100@0 60-@1000");
    EXPECT_TRUE (notes.selectedNotes.empty());

    notes.performRedo();
    EXPECT_EQ (played (*region), "64+100@2000 64-@3000");
}

TEST_F (PianoRollNotesTest, AMoveUndoneAfterACutRoundTripMovesTheRestoredNotes)
{
    auto region = makeRegion ({ on (60, 0), off (60, 1000) });
    auto notes = notesOf (*region);
    notes.snapEnabled = false;
    notes.selectAll();

    // Move it (entry "Move Notes"), cut it, bring it back, then undo the move: the
    // restored note must be found by the older entry and go back to 0.
    ASSERT_TRUE (NoteTransforms::move (notes, 500.0, 2));
    EXPECT_EQ (played (*region), "62+100@500 62-@1500");
    notes.cutSelected();
    notes.performUndo();                 // the cut
    notes.performUndo();                 // the move
    EXPECT_EQ (played (*region), "60+100@0 60-@1000");
    notes.performRedo();
    EXPECT_EQ (played (*region), "62+100@500 62-@1500");
}

TEST_F (PianoRollNotesTest, HistoryKeepsAtMostAHundredEntriesAndTrimsToNinetyNine)
{
    PianoRollHistory history;

    for (int i = 0; i < 100; ++i)
        history.push ("Edit " + juce::String (i), [] {}, [] {});

    EXPECT_EQ (history.getNumUndo(), 100);
    // The push that would make 101 entries drops two at once and leaves 99, the newest among them.
    // The next push therefore brings the count back to 100 without another trim.
    history.push ("Edit 100", [] {}, [] {});
    EXPECT_EQ (history.getNumUndo(), 99);
    EXPECT_EQ (history.peekUndo()->name, "Edit 100");

    int undone = 0;
    history.push ("Counted", [&undone] { ++undone; }, [] {});
    history.undo();
    EXPECT_EQ (undone, 1);
    EXPECT_EQ (history.getNumRedo(), 1);
    // A new edit discards what could be redone, so the redo that follows finds nothing and leaves
    // the last entry in place.
    history.push ("Any", [] {}, [] {});
    EXPECT_EQ (history.getNumRedo(), 0);
    history.redo();
    EXPECT_EQ (history.peekUndo()->name, "Any");
}

TEST_F (PianoRollNotesTest, DeletingANoteWithoutNoteOffPushesNoEntrySoUndoTakesTheOneBefore)
{
    auto region = makeRegion ({ on (60, 0), off (60, 1000), on (62, 2000) });
    auto notes = notesOf (*region);

    notes.deleteNotePair (idOf (notes, 60, 0));
    EXPECT_EQ (notes.history.peekUndo()->name, "Delete Note");
    // The note is removed from the region but leaves no history entry. The undo below therefore
    // restores note 60 from the earlier deletion, and note 62 stays gone.
    notes.deleteNotePair (idOf (notes, 62, 2000));
    EXPECT_EQ (played (*region), "");
    EXPECT_EQ (notes.history.getNumUndo(), 1);

    notes.performUndo();
    EXPECT_EQ (played (*region), "60+100@0 60-@1000");
    notes.performRedo();
    EXPECT_EQ (played (*region), "");
}

TEST_F (PianoRollNotesTest, DuplicateCopiesTheSelectionOneSpanLaterWithUndoAndRedo)
{
    auto region = makeRegion ({ on (60, 1000), off (60, 2000), on (64, 2500), off (64, 4000), on (67, 9000), off (67, 9500) });
    auto notes = notesOf (*region);
    notes.selectedNotes = { idOf (notes, 60, 1000), idOf (notes, 64, 2500) };
    const auto before = played (*region);

    // The copies are shifted by the span of the selection, from the first start at 1000 to the
    // last end at 4000. With 3000 added, 60 starts at 4000 and 64 at 5500. The unselected 67
    // neither widens the span nor is copied.
    ASSERT_TRUE (notes.duplicateSelected());
    EXPECT_EQ (played (*region), before + " 60+100@4000 60-@5000 64+100@5500 64-@7000");
    EXPECT_EQ (notes.selectedNotes.size(), 2u);
    EXPECT_TRUE (notes.events.contains (idOf (notes, 60, 1000)));

    notes.performUndo();
    EXPECT_EQ (played (*region), before);
    notes.performRedo();
    EXPECT_EQ (played (*region), before + " 60+100@4000 60-@5000 64+100@5500 64-@7000");
}

TEST_F (PianoRollNotesTest, EditsMadeElsewhereKeepTheIdsOfUnchangedEventsAndDropTheOthers)
{
    auto region = makeRegion ({ on (60, 0), off (60, 1000), on (62, 2000), off (62, 3000) });
    auto notes = notesOf (*region);
    const auto first = idOf (notes, 60, 0), second = idOf (notes, 62, 2000);
    notes.selectedNotes = { first, second };

    // Another editor removes the first note and changes the second one's velocity.
    region->setMessageList ({ on (62, 2000, 50), off (62, 3000) });

    // An event keeps its id only while its message is unchanged. The new velocity of 50 makes the
    // second note a new event, so neither old id is alive and liveSelection leaves both out.
    EXPECT_TRUE (notes.liveSelection().empty());
    EXPECT_FALSE (notes.events.contains (first));
    notes.selectAll();
    EXPECT_EQ (notes.liveSelection().size(), 1u);

    // Appending elsewhere leaves the earlier ids as they were.
    const auto kept = *notes.selectedNotes.begin();
    region->setMessageList ({ on (62, 2000, 50), off (62, 3000), on (70, 5000), off (70, 6000) });
    EXPECT_EQ (notes.liveSelection(), std::vector<RegionEvents::Id> { kept });
}

TEST_F (PianoRollNotesTest, WithoutRegionEveryOperationDoesNothing)
{
    auto region = makeRegion ({ on (60, 0), off (60, 1000) });
    auto notes = notesOf (*region);
    // Copying first fills the clipboard, so the failed paste further down is due to the lost
    // region and not to an empty clipboard. The cut leaves one history entry for the undo and redo
    // to run.
    notes.selectAll();
    notes.copySelected();
    notes.cutSelected();
    region.reset();

    EXPECT_EQ (notes.addNotePair (60, 0, 1000, 100, 1), 0u);
    EXPECT_FALSE (notes.pasteAtPosition (0.0));
    notes.selectAll();
    EXPECT_TRUE (notes.selectedNotes.empty());
    notes.performUndo();   // the cut's undo finds no region
    notes.performRedo();
    // The entry still travels to the redo side and back although its actions change nothing, which
    // leaves the history at one undo.
    EXPECT_EQ (notes.history.getNumUndo(), 1);
}
