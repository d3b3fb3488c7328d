/*
 * Runs the MIDI editors under two conditions that ordinary use brings together: playback reading a
 * region while editors rewrite it, and editors that stay open after their region is deleted. The
 * first test lets a second thread play blocks of a track while the test thread drives a piano roll
 * and an event table over one clip. The second destroys the region and then calls the editors, the
 * undo manager and a stand-alone action, expecting empty or false answers.
 */
#include "PianoRollTestSupport.h"

#include "graph/Event.h"
#include "graph/EventListener.h"
#include "project/AddNoteAction.h"
#include "project/Project.h"
#include "project/Track.h"
#include "ui/midi/MidiRegionEventEditor.h"
#include "ui/midi/PianoRollEditor.h"

#include <atomic>
#include <thread>

using namespace midiediting;

namespace
{
/** Counts the note-ons a track plays (on the thread that plays them). */
struct NoteCounter : public EventListener
{
    // Atomic because the playback thread increments it and the test thread reads it.
    std::atomic<int> noteOns { 0 };

    void eventReceived (Event* event) override
    {
        if (event->message.isNoteOn())
            ++noteOns;

        // The listener owns the event it is handed, so it must free it, and only after the last
        // look at its message.
        delete event;
    }
};
} // namespace

TEST_F (PianoRollTest, PlaybackReadsWhatEditorsPublishWhileTheyRewriteTheRegion)
{
    Track track (Track::MIDI, 48000.0);
    auto* clip = track.addMidiRegion (48000.0, 0, 96000);
    clip->setMessageList ({ on (60, 0), off (60, 6000), on (64, 12000), off (64, 18000), on (67, 48000), off (67, 60000) });
    NoteCounter counter;
    // The track keeps a plain pointer to counter, which is destroyed before the track because it
    // is declared later. It has to be removed again before the test ends.
    track.AddEventListener (&counter);

    PianoRollComponent pianoRoll (clip, 48000.0);
    pianoRoll.setSize (800, 600);
    MidiRegionEventEditor table (clip, 48000.0);

    // From here to the join nothing may leave the test early, so the loop below uses no ASSERT:
    // destroying a thread that is still joinable terminates the process.
    std::atomic<bool> running { true };
    // The region is not a whole number of blocks (96000 / 512 = 187.5), so a pass that starts at 0
    // wraps to 256 and the next one wraps back to 0. Block borders thus fall on different samples
    // from pass to pass.
    std::thread playback ([&]
    {
        // As the audio callback does: block after block through the region, again and again.
        for (juce::int64 pos = 0; running.load(); pos = (pos + 512) % 96000)
            track.setSamplePosition (pos, true, 512);
    });

    for (int round = 0; round < 200; ++round)
    {
        pianoRoll.selectAll();
        pianoRoll.transposeSelected (round % 2 == 0 ? 1 : -1);
        pianoRoll.copySelected();
        pianoRoll.pasteAtPosition (24000.0, 0);
        pianoRoll.quantizeSelected (16);
        pianoRoll.cutSelected();
        pianoRoll.performUndo();
        pianoRoll.performUndo();   // the paste
        pianoRoll.insertPattern (PianoRollComponent::Pattern::fourToTheFloor);
        pianoRoll.performRedo();

        table.refreshEventList();
        // The value stays within 1 to 127: round 126 gives 127 and round 127 starts again at 1. A
        // note-on with velocity 0 would count as a note-off.
        table.getContent().applyEdit (0, RegionEventTable::valueColumn, juce::String (round % 127 + 1));
        table.getContent().addTestNote();
        table.getContent().deleteRows ({ 0, 1, 2, 3 });

        // Keep the region small, so that each round does the same work.
        if (clip->getMessageList().size() > 60)
            clip->setMessageList ({ on (60, 0), off (60, 6000), on (64, 12000), off (64, 18000) });
    }

    running = false;
    playback.join();
    track.removeEventListener (&counter);

    EXPECT_GT (counter.noteOns.load(), 0);
    // The table and setMessageList() changed the clip behind the piano roll's back, so its event
    // list has to catch up before the sizes can be compared.
    pianoRoll.notes.events.sync();
    EXPECT_EQ (pianoRoll.notes.events.size(), (int) clip->getMessageList().size());
}

TEST_F (PianoRollTest, ARegionDeletedUnderOpenEditorsAndInTheUndoHistoryIsNeverTouched)
{
    load ({ on (60, 0), off (60, 24000) });
    PianoRollEditor editor (region.get(), 48000.0);
    editor.setSize (900, 500);
    MidiRegionEventEditor table (region.get(), 48000.0);
    table.setSize (700, 400);
    auto& pianoRoll = editor.getPianoRoll();
    pianoRoll.selectAll();
    pianoRoll.copySelected();
    pianoRoll.cutSelected();

    auto* undo = Project::getInstance()->getUndoManager();
    // Emptied so that the history holds just the one action that is performed next, and undoing it
    // later meets the deleted region at once.
    undo->clearUndoHistory();
    undo->beginNewTransaction();
    ASSERT_TRUE (undo->perform (new AddNoteAction (region.get(), on (70, 0), off (70, 100))));
    // Never performed while the region lives, so it adds no rows; it shows later what an action
    // outside the undo manager answers.
    AddNoteAction kept (region.get(), on (71, 0), off (71, 100));
    EXPECT_TRUE (table.getContent().isOutOfDate());
    table.timerCallback();
    // The cut emptied the region and the performed action put one note back, which makes a note-on
    // and a note-off.
    EXPECT_EQ (table.getContent().getNumRows(), 2);

    // The fixture's own piano roll goes before the region; the editor and the table of this test
    // stay open on purpose.
    roll.reset();
    region.reset();

    EXPECT_EQ (pianoRoll.getRegion(), nullptr);
    EXPECT_TRUE (pianoRoll.selectedNotes.empty());
    pianoRoll.performUndo();
    pianoRoll.performRedo();
    pianoRoll.pasteAtPosition (0.0, 0);
    pianoRoll.insertPattern (PianoRollComponent::Pattern::axis);
    pianoRoll.buildChordsFromScaleForSelection();
    editor.notesMenuItemChosen (1);
    editor.patternsMenuItemChosen (301);

    EXPECT_FALSE (kept.perform());
    EXPECT_FALSE (kept.undo());
    undo->undo();   // the action answers false: the manager drops its history
    EXPECT_FALSE (undo->canUndo());
    EXPECT_FALSE (undo->canRedo());

    table.timerCallback();
    EXPECT_EQ (table.getContent().getNumRows(), 0);
    EXPECT_EQ (table.getTitleText(), "MIDI Events");
    table.getContent().addTestNote();
    table.deleteSelectedEvents();
    // Row 0 no longer exists at this point, so starting and finishing an edit must cope with an
    // empty table.
    table.startEditingCell (0, 2);
    table.finishEditingCell();

    // Painting into an image runs the paint code of both editors without a window on screen.
    juce::Image image (juce::Image::ARGB, 900, 500, true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
    table.paintEntireComponent (g, true);
}
