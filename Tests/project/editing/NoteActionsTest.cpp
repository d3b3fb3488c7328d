/*
 * Tests adding and deleting a note in a MIDI region, both through the project's undo manager and
 * by calling the actions directly. A note is a pair of note-on and note-off messages, and the
 * played helper turns the region's published list into a short string, so that one comparison
 * covers content and order. The actions point at a region they do not own, which may be deleted
 * before they are undone.
 */
#include "Support/TemporaryHome.h"

#include "project/AddNoteAction.h"
#include "project/DeleteNoteAction.h"
#include "project/Project.h"

namespace
{
// The low four bits of the status byte hold the channel counted from 0, so channel 2 gives 0x91
// for a note-on.
juce::MidiMessage on (int note, double time, int channel = 1)  { return juce::MidiMessage (0x90 | (channel - 1), note, 100, time); }
juce::MidiMessage off (int note, double time, int channel = 1) { return juce::MidiMessage (0x80 | (channel - 1), note, 0, time); }

/** The region's published list as "note+@time" / "note-@time" words, channel after a slash when not 1. */
juce::String played (const MidiRegion& region)
{
    juce::StringArray words;

    for (const auto& m : *region.getPlayableMessages())
        words.add (juce::String (m.getNoteNumber()) + (m.isNoteOn() ? "+" : "-")
                   + (m.getChannel() != 1 ? "/" + juce::String (m.getChannel()) : juce::String())
                   + "@" + juce::String ((int) m.getTimeStamp()));

    return words.joinIntoString (" ");
}

class NoteActionsTest : public TemporaryHomeTest
{
protected:
    juce::UndoManager& undoManager()
    {
        // The project and its undo manager outlive a single test or table row, so steps that refer
        // to earlier regions are dropped first.
        auto& manager = *Project::getInstance()->getUndoManager();
        manager.clearUndoHistory();
        return manager;
    }

    bool performAsOneStep (juce::UndoManager& manager, juce::UndoableAction* action)
    {
        // Without a new transaction the action would join the previous one, and a single undo
        // would take back both. The manager owns the action from perform onwards.
        manager.beginNewTransaction();
        return manager.perform (action);
    }
};
} // namespace

TEST_F (NoteActionsTest, UndoingAnAddRemovesOnlyThatNote)
{
    struct Case { const char* what; MidiRegion::Messages before; const char* afterUndo; };
    const Case cases[] {
        { "another note of the same number stays", { on (60, 5000), off (60, 6000) }, "60+@5000 60-@6000" },
        { "of two equal notes one stays", { on (60, 1000), off (60, 2000) }, "60+@1000 60-@2000" },
        { "another channel is no match", { on (60, 1000, 2), off (60, 2000, 2) }, "60+/2@1000 60-/2@2000" },
    };

    for (const auto& c : cases)
    {
        MidiRegion region (0, 100000, 48000.0, nullptr);
        region.setMessageList (c.before);
        auto& manager = undoManager();

        ASSERT_TRUE (performAsOneStep (manager, new AddNoteAction (&region, on (60, 1000), off (60, 2000)))) << c.what;
        // The new pair comes last even in the first row, where its time 1000 lies before the 5000
        // already there: the list keeps the order of adding, not of time.
        EXPECT_TRUE (played (region).endsWith ("60+@1000 60-@2000")) << c.what;
        // In the second row the list now holds the same pair twice, and undo must take out one
        // copy, not both.
        ASSERT_TRUE (manager.undo()) << c.what;
        EXPECT_EQ (played (region), c.afterUndo) << c.what;
    }
}

TEST_F (NoteActionsTest, PerformUndoPerformLeavesOneCopyAtTheEnd)
{
    MidiRegion region (0, 100000, 48000.0, nullptr);
    region.setMessageList ({ on (50, 0), off (50, 10) });
    AddNoteAction action (&region, on (60, 1000), off (60, 2000));

    EXPECT_TRUE (action.perform());
    EXPECT_TRUE (action.undo());
    EXPECT_TRUE (action.perform());
    EXPECT_EQ (played (region), "50+@0 50-@10 60+@1000 60-@2000");
    EXPECT_EQ (region.getMessages (0, 100000).size(), 4u);   // and playback has it
}

TEST_F (NoteActionsTest, DeletingANoteTheRegionDoesNotHoldRemovesNothingButAnswersTrue)
{
    MidiRegion region (0, 100000, 48000.0, nullptr);
    region.setMessageList ({ on (60, 0), off (60, 10) });
    // Kept to compare by identity: the content stays equal after the failed deletion, so a new
    // list object is the sign that the region published again.
    const auto published = region.getPlayableMessages();
    DeleteNoteAction action (&region, on (61, 0), off (61, 10));

    EXPECT_TRUE (action.perform());
    EXPECT_EQ (played (region), "60+@0 60-@10");
    EXPECT_NE (region.getPlayableMessages(), published);   // refreshed all the same

    DeleteNoteAction real (&region, on (60, 0), off (60, 10));
    EXPECT_TRUE (real.perform());
    EXPECT_EQ (played (region), "");
    EXPECT_TRUE (real.undo());
    EXPECT_EQ (played (region), "60+@0 60-@10");
}

TEST_F (NoteActionsTest, ADeletedRegionReadsAsNoneInTheUndoHistory)
{
    auto region = std::make_unique<MidiRegion> (0, 100000, 48000.0, nullptr);
    auto& manager = undoManager();
    ASSERT_TRUE (performAsOneStep (manager, new AddNoteAction (region.get(), on (60, 0), off (60, 10))));
    DeleteNoteAction removal (region.get(), on (60, 0), off (60, 10));
    AddNoteAction addition (region.get(), on (60, 0), off (60, 10));
    // From here on the two local actions and the one in the undo manager refer to a region that is
    // gone. Each must notice this and answer false without touching it.
    region.reset();

    EXPECT_FALSE (removal.perform());
    EXPECT_FALSE (removal.undo());
    EXPECT_FALSE (addition.perform());
    EXPECT_FALSE (addition.undo());
    // JUCE's undo manager empties its history when an action's undo answers false.
    manager.undo();
    EXPECT_FALSE (manager.canUndo());
}
