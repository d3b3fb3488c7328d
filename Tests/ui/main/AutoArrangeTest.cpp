/*
 * Drives the auto-arrange feature from its undoable action up to its dialog, and checks where
 * copies of a loop range land and what undo takes back. The fixture lays regions around a range
 * from 4 s to 12 s; the tests then read region starts and ruler markers back as the result. Many
 * expected numbers follow from those regions and from the track length of 600 s, so a change there
 * shifts them.
 */
#include "MainMenuTestHost.h"
#include "Support/MessageLoop.h"

#include "project/AudioRegion.h"
#include "project/MidiRegion.h"
#include "ui/main/AutoArrangeAction.h"
#include "ui/main/AutoArrangeDialog.h"
#include "ui/arrangement/TimeLine.h"

namespace
{
    constexpr double arrangeRate = 44100.0;
    constexpr juce::int64 second = 44100;

    /** The default song of the dialog: 13 blocks in eight sections. */
    std::vector<ArrangeSection> defaultSong()
    {
        return { { "Intro", 1 }, { "Verse", 2 }, { "Chorus", 2 }, { "Verse", 2 },
                 { "Chorus", 2 }, { "Bridge", 1 }, { "Chorus", 2 }, { "Outro", 1 } };
    }

    // Sorted, so that a comparison does not depend on the order in which the track keeps its
    // regions. Duplicates stay, so a region copied twice to one place would show.
    std::vector<juce::int64> startsOf (const Track& track)
    {
        std::vector<juce::int64> starts;

        for (const auto& region : track.getRegions())
            starts.push_back (region->getStartPosition());

        std::sort (starts.begin(), starts.end());
        return starts;
    }

    class AutoArrange : public MainMenuFixture
    {
    protected:
        AutoArrange()
        {
            Project::getInstance()->trackLength = 600;
            juce::AudioBuffer<float> audio (2, (int) (2 * second));
            audio.clear();
            audio.setSample (0, 0, 0.5f);

            // From 4 s to 12 s: an audio region in the range, one ending where
            // it begins and one far after it; a MIDI region reaching into it.
            drums = navigator.addTrack (Track::AUDIO, arrangeRate);
            drums->addRegion (&audio, arrangeRate, 4 * second, 2 * second);
            drums->addRegion (&audio, arrangeRate, 2 * second, 2 * second);
            drums->addRegion (&audio, arrangeRate, 300 * second, 2 * second);

            bass = navigator.addTrack (Track::MIDI, arrangeRate);
            bass->addMidiRegion (arrangeRate, 3 * second, 2 * second);
        }

        // Performs the action as a transaction of its own, so that one undo takes back one
        // arrangement. The undo manager owns the action and deletes it when perform fails, hence
        // the null. A returned pointer is good only while the action stays in the undo history.
        AutoArrangeAction* arrange (std::vector<ArrangeSection> sections, juce::int64 loopStart = 4 * second,
                                    juce::int64 loopLength = 8 * second)
        {
            auto* action = new AutoArrangeAction (&navigator, loopStart, loopLength, std::move (sections), true, arrangeRate);
            undoManager().beginNewTransaction();
            return undoManager().perform (action) ? action : nullptr;
        }

        // Borrowed pointers: a test that detaches and releases a track must stop using the one for
        // it.
        Track* drums = nullptr;
        Track* bass = nullptr;
    };
}

TEST_F (AutoArrange, CopiesTheLoopRangeOncePerBlockAndUndoesAndRedoesAsOneStep)
{
    ASSERT_NE (arrange (defaultSong()), nullptr);

    // Twelve blocks after the range itself, 8 s apart. The region ending at
    // the range's start and the one far after it are not copied; the MIDI
    // region that starts before the range starts exactly at each block.
    std::vector<juce::int64> drumStarts { 2 * second, 4 * second, 300 * second };
    std::vector<juce::int64> bassStarts { 3 * second };

    // The range itself is block 0, so the copies start at 1: the first lies at 12 s, the last at 4
    // + 8 * 12 = 100 s. That makes 15 drum regions and 13 bass regions.
    for (int block = 1; block < 13; ++block)
    {
        drumStarts.push_back ((4 + 8 * block) * second);
        bassStarts.push_back ((4 + 8 * block) * second);
    }

    std::sort (drumStarts.begin(), drumStarts.end());
    std::sort (bassStarts.begin(), bassStarts.end());
    EXPECT_EQ (startsOf (*drums), drumStarts);
    EXPECT_EQ (startsOf (*bass), bassStarts);

    // Audio copies carry their own copy of the audio.
    auto* copy = dynamic_cast<AudioRegion*> (drums->getRegionAt (12 * second));
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->getAudioLength(), (int) (2 * second));

    ASSERT_TRUE (undoManager().undo());
    EXPECT_EQ (startsOf (*drums), (std::vector<juce::int64> { 2 * second, 4 * second, 300 * second }));
    EXPECT_EQ (startsOf (*bass), (std::vector<juce::int64> { 3 * second }));

    ASSERT_TRUE (undoManager().redo());
    EXPECT_EQ (startsOf (*drums), drumStarts);
    EXPECT_EQ (startsOf (*bass), bassStarts);
}

TEST_F (AutoArrange, MarksEachSectionAndUndoRemovesOnlyItsOwnMarkers)
{
    auto* ruler = navigator.getTimeLine();
    ASSERT_NE (ruler, nullptr);
    ruler->clearMarkers();
    ASSERT_TRUE (navigator.addMarker (TimelineMarker::at (12.0, "Mine")));   // where "Verse" will go
    // Shares name and place with a marker the action will set and differs in type, so an undo that
    // went by name and position alone could remove the wrong one.
    ASSERT_TRUE (navigator.addMarker (TimelineMarker::at (12.0, "Verse", TimelineMarker::Loop, 3)));

    const auto names = [ruler]
    {
        juce::StringArray list;
        for (const auto& marker : ruler->getMarkers())
            list.add (marker.name + "@" + juce::String (marker.position, 3));
        return list.joinIntoString (" ");
    };

    ASSERT_NE (arrange ({ { "Intro", 1 }, { "Verse", 2 }, { "Outro", 1 } }), nullptr);
    // Sections start at 4, 12 and 28 s.
    for (const auto* expected : { "Intro@4.000", "Verse@12.000", "Outro@28.000", "Mine@12.000" })
        EXPECT_TRUE (names().contains (expected)) << names();
    // Two markers of the user plus three sections. The user's own Verse already satisfies the text
    // search above, so it is this count that shows the placed one was added beside it.
    EXPECT_EQ (ruler->getMarkers().size(), 5u) << names();

    ASSERT_TRUE (undoManager().undo());
    EXPECT_EQ (ruler->getMarkers().size(), 2u) << names();
    EXPECT_TRUE (names().contains ("Mine@12.000")) << names();
    EXPECT_TRUE (names().contains ("Verse@12.000")) << "the user's own marker of the same name and place stays";
    for (const auto& marker : ruler->getMarkers())
        if (marker.name == "Verse")
            EXPECT_EQ (marker.type, TimelineMarker::Loop) << "the user's loop marker, not the placed one";

    ASSERT_TRUE (undoManager().redo());
    EXPECT_EQ (ruler->getMarkers().size(), 5u) << names();
}

TEST_F (AutoArrange, UndoSkipsWhatWasDeletedInBetween)
{
    auto* action = arrange (defaultSong());
    ASSERT_NE (action, nullptr);
    ASSERT_EQ (action->getCreated().size(), 24u);

    // The user deletes one copy and a whole track after arranging.
    drums->removeRegion (drums->getRegionAt (20 * second));
    int index = 0;
    auto detached = navigator.detachTrack (bass, index);
    ASSERT_NE (detached, nullptr);
    // Releases the detached track, so bass must not be used from here on. Of the 24 copies, 11 on
    // the drum track are left for undo to remove.
    detached.reset();

    ASSERT_TRUE (undoManager().undo());
    EXPECT_EQ (startsOf (*drums), (std::vector<juce::int64> { 2 * second, 4 * second, 300 * second }));

    // Redo arranges what is there now: the remaining track only.
    ASSERT_TRUE (undoManager().redo());
    // Three originals and twelve new copies: redo also brings back the copy at 20 s that was
    // deleted by hand.
    EXPECT_EQ (drums->getRegions().size(), 15u);
    EXPECT_EQ (navigator.getNumTracks(), 1);
}

TEST_F (AutoArrange, OneBlockMakesNoCopiesButIsAStepAndNoBlocksOrNoRoomChangeNothing)
{
    ASSERT_NE (arrange ({ { "Intro", 1 } }), nullptr);
    EXPECT_EQ (drums->getRegions().size(), 3u);
    EXPECT_TRUE (undoManager().canUndo());
    // Empties the history, so that canUndo below tells whether a refused call left a step behind.
    undoManager().clearUndoHistory();

    EXPECT_EQ (arrange ({ { "Intro", 0 } }), nullptr);
    EXPECT_EQ (arrange (defaultSong(), 4 * second, 0), nullptr);
    EXPECT_FALSE (undoManager().canUndo());

    // Eight rows of 999 loop lengths end far beyond the project's 600 s.
    std::vector<ArrangeSection> huge (8, ArrangeSection { "Verse", 999 });
    juce::StringArray infos;
    // 8 * 999 blocks of 8 s come to 63936 s. The refusal reaches the caller as false plus one
    // message, with the drum regions and the undo history unchanged.
    EXPECT_FALSE (AutoArrangeAction::arrange (undoManager(), &navigator, 4 * second, 8 * second, huge, true, arrangeRate,
                                              [&infos] (const juce::String& text) { infos.add (text); }));
    EXPECT_EQ (infos.size(), 1);
    EXPECT_EQ (drums->getRegions().size(), 3u);
    EXPECT_FALSE (undoManager().canUndo());

    // The last block that fits the track length is allowed: (4 + 74 * 8) s = 596 s.
    EXPECT_TRUE (AutoArrangeAction::arrange (undoManager(), &navigator, 4 * second, 8 * second, { { "Verse", 74 } }, false, arrangeRate, {}));
    // One block more would end at 4 + 75 * 8 = 604 s, past the limit.
    EXPECT_FALSE (AutoArrangeAction::fitsTrackLength (4 * second, 8 * second, 75, arrangeRate));
}

TEST_F (AutoArrange, WithoutALoopRangeTheCommandSaysSoAndOpensNothing)
{
    navigator.setLoop (false, 0, 0);
    // Naming the class in the call runs MainMenuHost's own version, even where the test host
    // overrides the method.
    host.MainMenuHost::showAutoArrangeDialog();
    EXPECT_EQ (host.messages, juce::StringArray (juce::String ("Auto Arrange: ") + juce::String::fromUTF8 (MainMenuHost::noLoopText)));
    EXPECT_EQ (host.dialog, nullptr);
}

TEST_F (AutoArrange, TheDialogsArrangeButtonBuildsTheSongFromItsRows)
{
    // The last argument is the end of the range, not its length: 12 s - 4 s gives the 8.00 s in
    // the label below.
    navigator.setLoop (true, (int) (4 * second), (int) (12 * second));
    host.MainMenuHost::showAutoArrangeDialog();
    ASSERT_TRUE (host.messages.isEmpty()) << host.messages.joinIntoString ("\n");
    auto* dialog = dynamic_cast<AutoArrangeDialog*> (host.dialog.get());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getBounds().getWidth(), 420);
    EXPECT_EQ (dialog->getInfoLabel().getText(), "Loop-Block: 4.00 Takte  (8.00 s)");
    EXPECT_EQ (dialog->getSummaryLabel().getText(), "Gesamt: 13 Bloecke  ~ 1:44 min");

    // A row set to 0 and a cleared name drop out of the total at once.
    dialog->getRepeatEditor (1).setText ("0");
    // Rows count from zero, so the two edits hit the first Verse and the first Chorus, two blocks
    // each. That leaves 13 - 4 = 9 blocks, and 9 * 8 = 72 s is shown as 1:12.
    dialog->getNameEditor (2).setText ("  ");
    EXPECT_TRUE (wirebank::test::runMessageLoopUntil (
        [dialog] { return dialog->getSummaryLabel().getText() == "Gesamt: 9 Bloecke  ~ 1:12 min"; }, 5000))
        << dialog->getSummaryLabel().getText();

    // triggerClick only posts the click, so the message loop has to run before the song is built.
    // Nine blocks make eight bass copies, which with the original give nine regions.
    dialog->getArrangeButton().triggerClick();
    EXPECT_TRUE (wirebank::test::runMessageLoopUntil ([this] { return startsOf (*bass).size() == 9u; }, 5000));
    EXPECT_TRUE (undoManager().canUndo());
}

TEST (AutoArrangeDialog, SummaryAndRepeatTexts)
{
    EXPECT_EQ (AutoArrangeDialog::summaryText (8.0, 13), "Gesamt: 13 Bloecke  ~ 1:44 min");
    EXPECT_EQ (AutoArrangeDialog::summaryText (2.5, 1), "Gesamt: 1 Bloecke  ~ 0:02 min");
    // Text after the digits is ignored, and an empty field reads as 0, the value that drops a row
    // from the song.
    EXPECT_EQ (AutoArrangeDialog::readRepeats ("12x"), 12);
    EXPECT_EQ (AutoArrangeDialog::readRepeats (""), 0);

    // Row 0 keeps its default of one Intro block; the rows after it lose their names and so leave
    // the song. One block of 2.5 s remains, shown as 0:02 without rounding up.
    AutoArrangeDialog dialog (2.5, 1.25);
    for (int row = 1; row < AutoArrangeDialog::numRows; ++row)
        dialog.getNameEditor (row).setText ({});

    EXPECT_TRUE (wirebank::test::runMessageLoopUntil (
        [&dialog] { return dialog.getSummaryLabel().getText() == "Gesamt: 1 Bloecke  ~ 0:02 min"; }, 5000))
        << dialog.getSummaryLabel().getText();
    ASSERT_EQ (dialog.getSections().size(), 1u);
    EXPECT_EQ (dialog.getSections()[0].name, "Intro");
    EXPECT_TRUE (dialog.getPlaceMarkers());
}
