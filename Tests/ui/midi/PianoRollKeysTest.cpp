/*
 * Drives the piano roll through key presses, command ids, pattern and chord calls and playhead
 * updates, then checks the region, the selection and the view. Each test calls load to fill the
 * region, acts on roll and compares the result as text, where 60+100@0 is a note-on of note 60 at
 * velocity 100 and sample 0, and 60-@6000 is its note-off. The helper key returns whether the
 * press was consumed. Unless a test changes them, a beat is 24000 samples and a grid step 6000.
 */
#include "PianoRollTestSupport.h"

using namespace midiediting;

namespace
{
constexpr int ctrl = juce::ModifierKeys::commandModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;
}

// Space counts as handled even while onTogglePlayback is empty. With shift held it is passed on
// and the callback does not run, so of the two presses after the callback is set only the plain
// one counts.
TEST_F (PianoRollTest, SpaceTogglesPlaybackOnlyWithoutModifiers)
{
    load ({});
    EXPECT_TRUE (key (juce::KeyPress::spaceKey));   // consumed without a callback
    int toggles = 0;
    roll->onTogglePlayback = [&toggles] { ++toggles; };
    EXPECT_TRUE (key (juce::KeyPress::spaceKey));
    EXPECT_FALSE (key (juce::KeyPress::spaceKey, shift));
    EXPECT_EQ (toggles, 1);
}

TEST_F (PianoRollTest, DigitKeysChooseToolsWhateverModifiersAreHeld)
{
    load ({});
    int told = 0;
    roll->onToolChanged = [&told] (int) { ++told; };

    struct Case { int code, modifiers, tool; };
    // Each case picks a tool other than the one before it, because onToolChanged fires just on a
    // real change. Five cases therefore give five calls, and pressing '1' again afterwards adds
    // none.
    const Case cases[] { { '3', ctrl, PianoRollComponent::Eraser }, { '2', 0, PianoRollComponent::Pencil },
                         { '4', 0, PianoRollComponent::Velocity }, { '5', 0, PianoRollComponent::Split }, { '1', 0, PianoRollComponent::Select } };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (key (c.code, c.modifiers));
        EXPECT_EQ (roll->currentTool, c.tool);
    }

    EXPECT_TRUE (key ('1'));   // the tool it has: consumed, not told
    EXPECT_EQ (told, 5);
}

// The up key is passed on until something is selected. Plain arrows move the notes by one row or
// one grid step, while shift with right moves the end and leaves the start where it is.
TEST_F (PianoRollTest, ArrowKeysMoveAndResizeTheSelectionAndPassWithoutOne)
{
    load ({ on (126, 0), off (126, 6000) });
    roll->gridSize = 0.25f;
    EXPECT_FALSE (key (juce::KeyPress::upKey));

    roll->selectAll();
    // Note 126 has a single row above it, so the step with shift has to end at 127, the top of the
    // MIDI range.
    EXPECT_TRUE (key (juce::KeyPress::upKey, shift));
    EXPECT_EQ (played (*region), "127+100@0 127-@6000");
    EXPECT_TRUE (key (juce::KeyPress::rightKey));
    EXPECT_EQ (played (*region), "127+100@6000 127-@12000");
    EXPECT_TRUE (key (juce::KeyPress::rightKey, shift));
    EXPECT_EQ (played (*region), "127+100@6000 127-@18000");
    EXPECT_TRUE (key (juce::KeyPress::downKey));
    EXPECT_EQ (played (*region), "126+100@6000 126-@18000");
    EXPECT_EQ (roll->notes.history.peekUndo()->name, "Move Notes");

    EXPECT_TRUE (key ('Z', ctrl));
    EXPECT_EQ (played (*region), "127+100@6000 127-@18000");
    EXPECT_TRUE (key ('Z', ctrl | shift));
    EXPECT_EQ (played (*region), "126+100@6000 126-@18000");
}

TEST_F (PianoRollTest, CommandLettersCopyCutPasteAndQuantizeWhateverTheirCase)
{
    load ({ on (60, 1000), off (60, 7000) });
    EXPECT_TRUE (key ('a', ctrl));
    EXPECT_EQ (roll->selectedNotes.size(), 1u);
    EXPECT_TRUE (key ('C', ctrl));
    EXPECT_TRUE (key ('V', ctrl));   // no playhead: at sample 0
    EXPECT_EQ (played (*region), "60+100@1000 60-@7000 60+100@0 60-@6000");
    // Quantize moves the start from 1000 to the grid line at 0 and takes the end along, so the
    // length stays 6000. The paste has left the original selected: quantize changes that note, and
    // the cut below removes one note, not both.
    EXPECT_TRUE (key ('Q', ctrl));
    EXPECT_EQ (played (*region), "60+100@0 60-@6000 60+100@0 60-@6000");
    EXPECT_TRUE (key ('x', ctrl));
    EXPECT_EQ (played (*region), "60+100@0 60-@6000");
    EXPECT_TRUE (key (juce::KeyPress::deleteKey));
    EXPECT_FALSE (key (juce::KeyPress::backspaceKey));
}

TEST_F (PianoRollTest, NoteKeysInsertAtThePlayheadOnlyWhenThereIsOneAndOnlyWithoutCtrlOrAlt)
{
    load ({});
    EXPECT_FALSE (key (';'));
    roll->playheadPosition = 96000.0;
    EXPECT_FALSE (key ('S', ctrl));   // Ctrl+S is the window's save
    EXPECT_FALSE (key ('A', juce::ModifierKeys::altModifier));
    EXPECT_TRUE (key (';'));
    EXPECT_TRUE (key ('A'));   // the upper-case code JUCE reports for the letter
    EXPECT_TRUE (key ('w'));
    // The three accepted keys add one note each, a grid step long. The playhead stays put between
    // them, so the notes stack up as a chord instead of following one another.
    EXPECT_EQ (playedByTime (*region), "60+100@96000 61+100@96000 76+100@96000 60-@102000 61-@102000 76-@102000");
    EXPECT_FALSE (key ('z'));
}

TEST_F (PianoRollTest, CommandsHaveTheirInfoAndDoWhatTheySay)
{
    load ({ on (60, 0, 10), off (60, 1000), on (62, 2000, 100), off (62, 2500) });
    juce::Array<juce::CommandID> ids;
    roll->getAllCommands (ids);
    ASSERT_EQ (ids.size(), 16);
    EXPECT_EQ (ids.getFirst(), 0x2000);
    EXPECT_EQ (ids.getLast(), 0x200f);

    juce::ApplicationCommandInfo copyInfo (0x2002);
    roll->getCommandInfo (0x2002, copyInfo);
    EXPECT_EQ (copyInfo.shortName, "Copy");
    EXPECT_EQ (copyInfo.categoryName, "Edit");
    EXPECT_TRUE ((copyInfo.flags & juce::ApplicationCommandInfo::isDisabled) != 0);   // nothing selected
    EXPECT_EQ (copyInfo.defaultKeypresses.getFirst(), juce::KeyPress ('C', juce::ModifierKeys::ctrlModifier, 0));

    juce::ApplicationCommandInfo untouched (0x2006);
    untouched.shortName = "as passed";
    roll->getCommandInfo (0x2006, untouched);
    EXPECT_EQ (untouched.shortName, "as passed");

    const auto perform = [this] (int id) { return roll->perform (juce::ApplicationCommandTarget::InvocationInfo (id)); };
    EXPECT_TRUE (perform (0x2000));
    EXPECT_EQ (roll->selectedNotes.size(), 2u);
    EXPECT_TRUE (perform (0x200c));
    EXPECT_EQ (played (*region), "60+11@0 60-@1000 62+110@2000 62-@2500");
    // Reversing mirrors the notes inside their common span of 0 to 2500. A new start is 2500 minus
    // the old end, so 60 goes from 0..1000 to 1500..2500 and 62 from 2000..2500 to 0..500.
    EXPECT_TRUE (perform (0x200f));
    EXPECT_EQ (playedByTime (*region), "62+110@0 62-@500 60+11@1500 60-@2500");
    EXPECT_TRUE (perform (0x200a));
    EXPECT_TRUE (played (*region).contains ("63+110@0"));
    EXPECT_TRUE (perform (0x200e));
    EXPECT_EQ (roll->notes.history.peekUndo()->name, "Duplicate Notes");
    EXPECT_FALSE (perform (0x2006));
    EXPECT_TRUE (perform (0x2001));
    EXPECT_TRUE (roll->selectedNotes.empty());
    EXPECT_FALSE (perform (0x3000));
}

TEST_F (PianoRollTest, PatternsGoInAtThePlayheadOnTheRootOfTheSelection)
{
    struct Case
    {
        const char* what;
        bool snap;
        double playhead;
        int firstNote;
        double firstStart;
    };

    // Tempo 60 at 1000 Hz: a beat is 1000 samples.
    const Case cases[] { { "no playhead starts at 0", false, -1.0, 48, 0.0 },
                         { "snapped to the grid", true, 1234.0, 48, 1250.0 },
                         { "not snapped", false, 1234.0, 48, 1234.0 } };

    for (const auto& c : cases)
    {
        load ({});
        roll->sampleRate = 1000.0;
        roll->tempo = 60.0;
        roll->snapEnabled = c.snap;
        roll->playheadPosition = c.playhead;
        roll->insertPattern (PianoRollComponent::Pattern::ascendingArpeggio);
        const auto list = *region->getPlayableMessages();
        ASSERT_EQ (list.size(), 32u) << c.what;
        EXPECT_EQ (list.front().getNoteNumber(), c.firstNote) << c.what;
        EXPECT_EQ (list.front().getTimeStamp(), c.firstStart) << c.what;
    }

    load ({});
    roll->sampleRate = 1000.0;
    roll->tempo = 60.0;
    roll->snapEnabled = false;
    roll->playheadPosition = 0.0;
    roll->insertPattern (PianoRollComponent::Pattern::ascendingArpeggio);
    juce::StringArray starts;

    for (const auto& m : *region->getPlayableMessages())
        if (m.isNoteOn())
            starts.add (juce::String (m.getNoteNumber()) + "@" + juce::String ((int) m.getTimeStamp()));

    EXPECT_EQ (starts.joinIntoString (" "), "48@0 49@250 50@500 51@750 52@1000 53@1250 54@1500 55@1750 56@2000 57@2250 58@2500 59@2750 "
                                            "60@3000 61@3250 62@3500 63@3750");

    // Notes 45 and 40 selected: every melodic pattern sits on 40, drums ignore it.
    load ({ on (45, 0), off (45, 10), on (40, 0), off (40, 10), juce::MidiMessage (0x90, 30, 0, 0.0) });
    // The last message loaded is a note-on with velocity 0, which JUCE treats as a note-off, so
    // its number 30 does not become the root although it is the lowest.
    roll->selectAll();
    // The selection may hold an id that has no event behind it, and the search for the root has to
    // skip it.
    roll->selectedNotes.insert (9999);
    roll->insertPattern (PianoRollComponent::Pattern::subBassDrone);
    roll->insertPattern (PianoRollComponent::Pattern::fourToTheFloor);
    const auto text = playedByTime (*region);
    EXPECT_TRUE (text.contains ("40+100@0 40+100@0 ")) << text;   // the drone on the root, beside the selected 40
    EXPECT_TRUE (text.contains ("36+120@0")) << text;
}

TEST_F (PianoRollTest, SnappedRollsDoubleUpOnQuarterBeatsAndPatternsUseTheTracksChannel)
{
    load ({});
    roll->snapEnabled = true;
    roll->playheadPosition = 0.0;
    // The roll has 32 hits, at 0, 3000, 6000 and so on up to 93000. On the 6000 grid 3000 rounds
    // up and meets the hit already at 6000, while 0 keeps one hit and 93000 moves alone to 96000.
    // That makes 1 + 15 * 2 + 1 hits on 17 distinct times.
    roll->insertPattern (PianoRollComponent::Pattern::snareRoll);
    std::map<double, int> hitsAt;

    for (const auto& m : *region->getPlayableMessages())
        if (m.isNoteOn() && m.getNoteNumber() == 38)
            ++hitsAt[m.getTimeStamp()];

    EXPECT_EQ (hitsAt.size(), 17u);   // eighth-beat hits rounded onto quarter beats, halves away from zero
    EXPECT_EQ (hitsAt[6000.0], 2);
    EXPECT_TRUE (played (*region).contains ("49+120@96000"));

    Track track (Track::MIDI, 48000.0);
    track.midiChannel = 5;
    auto* onTrack = track.addMidiRegion (48000.0, 0, 1000000);
    PianoRollComponent trackRoll (onTrack, 48000.0);
    // With snap on, a length of 0.95 beat, which is 22800 samples, would round to a full beat.
    trackRoll.snapEnabled = false;
    trackRoll.playheadPosition = 0.0;
    trackRoll.insertPattern (PianoRollComponent::Pattern::hardstyleKick);
    const auto kick = *onTrack->getPlayableMessages();
    EXPECT_EQ (kick[0].getChannel(), 5);
    EXPECT_EQ (kick[1].getTimeStamp() - kick[0].getTimeStamp(), 0.95 * 24000.0);
}

TEST_F (PianoRollTest, ChordsStackAThirdAndAFifthFromTheScaleAboveEachSelectedNote)
{
    struct Case { std::vector<int> scale; int root; const char* added; };
    // The added notes lie two and four scale steps up, not a fixed number of semitones. From 71 in
    // the major scale that gives 74 and 77. A note outside the scale, such as 61, gets nothing.
    // From 125 the steps would reach 129 and 132, so both are limited to 127. In the five-note
    // scale 57 is on the last step, and counting on into the next octave gives 62 and 67.
    const Case cases[] {
        { { 0, 2, 4, 5, 7, 9, 11 }, 60, "64 67" },
        { { 0, 2, 4, 5, 7, 9, 11 }, 64, "67 71" },
        { { 0, 2, 4, 5, 7, 9, 11 }, 71, "74 77" },
        { { 0, 2, 4, 5, 7, 9, 11 }, 61, "" },
        { { 0, 2, 4, 5, 7, 9, 11 }, 125, "127 127" },
        { { 0, 2, 4, 7, 9 }, 57, "62 67" },
    };

    for (const auto& c : cases)
    {
        load ({ on (c.root, 0), off (c.root, 6000) });
        roll->scalePitchClasses = c.scale;
        roll->selectAll();
        roll->buildChordsFromScaleForSelection();
        juce::StringArray added;

        for (const auto& m : *region->getPlayableMessages())
            if (m.isNoteOn() && m.getNoteNumber() != c.root)
                added.add (juce::String (m.getNoteNumber()));

        added.sort (false);
        EXPECT_EQ (added.joinIntoString (" "), c.added) << c.root;
        EXPECT_EQ (roll->selectedNotes.size(), 1u);
    }
}

TEST_F (PianoRollTest, AMovingPlayheadPagesTheViewAndAStoppedOneLeavesTheScrollingAlone)
{
    load ({});
    EXPECT_TRUE (roll->followPlayhead);
    roll->updatePlayhead (0.0);
    roll->updatePlayhead (96000.0);   // x = 120 + 960: past the right margin
    // The jump brings the playhead to about the middle of the 800 pixel view instead of scrolling
    // just enough to show it. scrollX is negative when the view has moved to later times.
    EXPECT_EQ (roll->scrollX, (float) (800 / 2 - (int) (96000.0 * roll->pixelsPerSample)));

    roll->scrollX = 0.0f;             // the user scrolls back while the transport stands
    roll->updatePlayhead (96000.0);
    EXPECT_EQ (roll->scrollX, 0.0f);
    EXPECT_EQ (roll->playheadPosition, 96000.0);

    roll->followPlayhead = false;
    roll->updatePlayhead (200000.0);
    EXPECT_EQ (roll->scrollX, 0.0f);

    std::optional<double> position;
    // The timer asks this source for the position when it fires. The value is set after the source
    // is installed, so it can reach the roll only through that call, and it is taken over even
    // with followPlayhead off.
    roll->playPositionSource = [&position] { return position; };
    position = 1234.0;
    roll->timerCallback();
    EXPECT_EQ (roll->playheadPosition, 1234.0);
}
