/*
 * Checks the note transforms by their effect on a region's message list. Each test loads messages,
 * which also selects every note, calls a transform and compares the text that played() or
 * playedByTime() gives. At the fixture's tempo a beat is 24000 samples, and the expected times
 * follow from that. Return values and the undo count tell real changes from refused or empty ones.
 */
#include "MidiEditingFixture.h"

#include "ui/midi/NoteTransforms.h"

using namespace midiediting;

namespace
{
class NoteTransformsTest : public TemporaryHomeTest
{
protected:
    /** Tempo 120 at 48 kHz: a beat is 24000 samples, a sixteenth 6000. */
    std::unique_ptr<MidiRegion> region;
    // Holds a plain pointer to region, so it is declared after it and is destroyed first.
    std::unique_ptr<PianoRollNotes> notes;

    void load (const MidiRegion::Messages& list)
    {
        // The old notes go before the region they point to is replaced.
        notes.reset();
        region = makeRegion (list);
        notes = std::make_unique<PianoRollNotes> (region.get(), 48000.0);
        notes->tempo = 120.0;
        notes->selectAll();
    }
};
} // namespace

TEST_F (NoteTransformsTest, QuantizeMovesStartsToTheNearestStepKeepingLengths)
{
    load ({ on (60, 8999), off (60, 9999), on (62, 9000), off (62, 9500), on (64, 3000) });
    const auto published = region->getPlayableMessages();

    EXPECT_FALSE (NoteTransforms::quantize (*notes, 0));
    // Compares the published list itself and not its content, so even republishing the same
    // messages would fail.
    EXPECT_EQ (region->getPlayableMessages(), published);   // no refresh either

    ASSERT_TRUE (NoteTransforms::quantize (*notes, 16));
    // With steps of 6000, 8999 is just below the middle and goes down to 6000, while 9000 is
    // exactly half way and goes up to 12000. Note 64 has no note-off and stays at 3000.
    EXPECT_EQ (played (*region), "60+100@6000 60-@7000 62+100@12000 62-@12500 64+100@3000");
}

TEST_F (NoteTransformsTest, TransposeStopsAtTheEndsAndTheNoteOffFollows)
{
    load ({ on (126, 0), off (126, 100), on (1, 200), off (1, 300) });
    notes->selectedNotes.erase (std::prev (notes->selectedNotes.end()));   // only the first

    NoteTransforms::transpose (*notes, 3);
    notes->selectAll();
    NoteTransforms::transpose (*notes, -3);
    // Limiting loses the distance: 126 + 3 stops at 127, and 3 down from there is 124, not 126.
    // Note 1 stops at 0.
    EXPECT_EQ (played (*region), "124+100@0 124-@100 0+100@200 0-@300");

    load ({ on (126, 0), off (126, 100) });
    NoteTransforms::transpose (*notes, 3);
    EXPECT_EQ (played (*region), "127+100@0 127-@100");
}

TEST_F (NoteTransformsTest, HumanizeKeepsStartsAtOrAboveZeroAndVelocitiesInRange)
{
    for (int seed = 0; seed < 50; ++seed)
    {
        // Loaded afresh for every seed, because the transform changes the region. The values sit
        // at the edges: velocities 1 and 127, and starts at or close to zero, where a random shift
        // could leave the range.
        load ({ on (60, 10, 1), off (60, 500), on (62, 0, 127), off (62, 500), on (64, 24000, 64), off (64, 30000) });
        juce::Random random (seed);
        ASSERT_TRUE (NoteTransforms::humanize (*notes, random));

        for (const auto& m : *region->getPlayableMessages())
        {
            EXPECT_GE (m.getTimeStamp(), 0.0);

            if (m.isNoteOn())
            {
                EXPECT_GE (m.getVelocity(), 1);
                EXPECT_LE (m.getVelocity(), 127);
                // Notes 60 and 62 are both measured from 0, so the start of 60 at sample 10 uses
                // up a little of the tolerance.
                EXPECT_NEAR (m.getTimeStamp(), m.getNoteNumber() == 64 ? 24000.0 : 0.0, 241.0);
            }
        }
    }
}

TEST_F (NoteTransformsTest, StretchScalesAboutTheEarliestStartAndRefusesFactorsAtOrBelowZero)
{
    load ({ on (60, 1000), off (60, 1500), on (62, 2000), off (62, 2500) });

    EXPECT_FALSE (NoteTransforms::stretch (*notes, 0.0f));
    EXPECT_FALSE (NoteTransforms::stretch (*notes, -1.0f));
    ASSERT_TRUE (NoteTransforms::stretch (*notes, 2.0f));
    // Times are scaled about 1000, the earliest start: 62 goes to 1000 + (2000 - 1000) * 2 = 3000
    // and its length of 500 becomes 1000.
    EXPECT_EQ (played (*region), "60+100@1000 60-@2000 62+100@3000 62-@4000");
}

TEST_F (NoteTransformsTest, MoveSnapsOnlyTimeMovesStopsAtZeroAndRecordsOnlyRealMoves)
{
    struct Case
    {
        const char* what;
        bool snap;
        double start, dt;
        int dp;
        const char* expected;
        // Whether the move counts as a change: it is both the expected return value and the
        // expected presence of one undo entry.
        bool entry;
    };

    // A time step of 0 skips snapping, or 6100 would become 6000. With a step of 10, 6010 snaps
    // back to 6000 and nothing is recorded. 300 - 1000 stops at 0 and the length of 1000 is kept.
    const Case cases[] {
        { "pitch only keeps an off-grid start", true, 6100, 0, 1, "61+100@6100 61-@7100", true },
        { "a small step snaps back: nothing moved", true, 6000, 10, 0, "60+100@6000 60-@7000", false },
        { "left past zero stops at zero", false, 300, -1000, 0, "60+100@0 60-@1000", true },
        { "pitch stops at 127", false, 0, 0, 200, "127+100@0 127-@1000", true },
    };

    for (const auto& c : cases)
    {
        load ({ on (60, c.start), off (60, c.start + 1000) });
        notes->snapEnabled = c.snap;
        notes->gridSize = 0.25f;
        EXPECT_EQ (NoteTransforms::move (*notes, c.dt, c.dp), c.entry) << c.what;
        EXPECT_EQ (played (*region), c.expected) << c.what;
        EXPECT_EQ (notes->history.getNumUndo(), c.entry ? 1 : 0) << c.what;
    }
}

TEST_F (NoteTransformsTest, MoveUndoAndRedoRestoreBothPositions)
{
    load ({ on (60, 0), off (60, 1000) });
    // With snapping on, a move by 500 would fall back to 0 and change only the pitch.
    notes->snapEnabled = false;
    NoteTransforms::move (*notes, 500, 12);
    notes->performUndo();
    EXPECT_EQ (played (*region), "60+100@0 60-@1000");
    notes->performRedo();
    EXPECT_EQ (played (*region), "72+100@500 72-@1500");
}

TEST_F (NoteTransformsTest, ResizeNeverLeavesANoteShorterThanASixteenthOfABeat)
{
    load ({ on (60, 0), off (60, 24000), on (62, 100), off (62, 200) });
    ASSERT_TRUE (NoteTransforms::resize (*notes, -100000));
    // The shortest length is 24000 / 16 = 1500 samples. Note 62 was only 100 long, so it even
    // grows although the resize is negative.
    EXPECT_EQ (played (*region), "60+100@0 60-@1500 62+100@100 62-@1600");
}

TEST_F (NoteTransformsTest, VelocityScalingTruncatesAndStaysWithinOneTo127)
{
    load ({ on (60, 0, 10), off (60, 1), on (61, 0, 100), off (61, 1), on (62, 0, 116), off (62, 1), on (63, 0, 1) });
    NoteTransforms::scaleVelocities (*notes, 1.1f);
    // 116 * 1.1 = 127.6 is limited to 127 and 1 * 1.1 is cut back to 1.
    EXPECT_EQ (played (*region), "60+11@0 60-@1 61+110@0 61-@1 62+127@0 62-@1 63+1@0");

    load ({ on (60, 0, 10), on (61, 0, 100), on (62, 0, 127), on (63, 0, 1) });
    NoteTransforms::scaleVelocities (*notes, 0.9f);
    // 127 * 0.9 = 114.3 becomes 114, and 0.9 would be cut to 0, which would turn the note-on into
    // a note-off, so it stays at 1. These notes have no note-offs and are scaled all the same.
    EXPECT_EQ (played (*region), "60+9@0 61+90@0 62+114@0 63+1@0");
}

TEST_F (NoteTransformsTest, ReverseMirrorsNotesInsideTheirSpan)
{
    load ({ on (60, 0), off (60, 1000), on (62, 2000), off (62, 2500) });
    ASSERT_TRUE (NoteTransforms::reverse (*notes));
    // The span is 0 to 2500 and a note's new start is 2500 less its old end: 60 starts at 2500 -
    // 1000 = 1500, 62 at 0. Compared by time, as the list order is of no interest here.
    EXPECT_EQ (playedByTime (*region), "62+100@0 62-@500 60+100@1500 60-@2500");
}

TEST_F (NoteTransformsTest, TransformsLeaveNotesWithoutNoteOffAlone)
{
    load ({ on (60, 8999), on (62, 0), off (62, 100) });
    NoteTransforms::quantize (*notes, 16);
    NoteTransforms::transpose (*notes, 5);
    NoteTransforms::resize (*notes, 5000);
    // Note 62 is already on the grid, rises by 5 to 67 and grows from 100 to 5100. Note 60 would
    // have moved to 6000 if it had been touched.
    EXPECT_EQ (played (*region), "60+100@8999 67+100@0 67-@5100");
}
