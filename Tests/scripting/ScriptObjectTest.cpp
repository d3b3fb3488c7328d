/*
 * Runs small scripts against a real project, arrangement and patch editor, and checks both the
 * value each script gives back and the state it leaves in the C++ objects. Most cases are tables
 * of code and expected result text, run in order on one panel, so a row can build on what earlier
 * rows did. The tests cover transport, tempo, tracks, regions, notes, undo, project files and
 * nested runs, and finish with the built-in snippets. Positions are seconds in scripts but samples
 * in the objects, at 44100 samples per second.
 */
#include "ScriptObjectFixture.h"

#include "Support/MessageLoop.h"
#include "Support/ChangeCounter.h"

#include "project/AudioRegion.h"
#include "scripting/ScriptSnippets.h"

namespace
{
    // The time becomes the message's time stamp, counted in samples as in a region's message list.
    // The cast picks the integer velocity, since the library also has an overload that takes a
    // float.
    juce::MidiMessage noteOn (int channel, int pitch, int velocity, double time)
    {
        return ScriptObjectFixture::at (juce::MidiMessage::noteOn (channel, pitch, (juce::uint8) velocity), time);
    }

    juce::MidiMessage noteOff (int channel, int pitch, double time)
    {
        return ScriptObjectFixture::at (juce::MidiMessage::noteOff (channel, pitch), time);
    }

    using Table = std::vector<std::pair<const char*, const char*>>;
}

class ScriptObject : public ScriptObjectFixture
{
protected:
    // Each row is a run of its own, but project and arrangement carry over from row to row, so
    // reordering rows can change their results. The expected text is decoded as UTF-8, and the
    // code is printed with a mismatch to identify the row.
    void expectTable (const Table& table)
    {
        for (auto& [code, expected] : table)
            EXPECT_EQ (run (code), juce::String::fromUTF8 (expected)) << code;
    }
};

TEST_F (ScriptObject, WithoutLinksEveryNativeGivesItsNeutralValue)
{
    // A track with a region exists, so the zeros and empty lists below come from the missing links
    // and not from an empty arrangement.
    addMidiTrackWithRegion (0, 44100);
    panel.trackNavigator = nullptr;
    panel.synthEditor = nullptr;
    panel.transportDisplay = nullptr;

    // The tempo still reads 120 because it belongs to the project and needs no link. A gain that
    // cannot be read gives 1, the factor that leaves sound unchanged, while a start gives 0.
    expectTable ({
        { "wirebank.transport.play(); wirebank.transport.isPlaying()", "false" },
        { "wirebank.transport.getPosition()", "0" },
        { "wirebank.transport.getMetronome()", "false" },
        { "wirebank.transport.getBpm()", "120" },
        { "wirebank.tracks.count()", "0" },
        { "JSON.stringify(wirebank.tracks.list())", "[]" },
        { "typeof wirebank.tracks.getName(0)", "undefined" },
        { "wirebank.regions.getGain(0, 0) + ',' + wirebank.regions.getStart(0, 0)", "1,0" },
        { "wirebank.actions.addAudioTrack()", "-1" },
        { "wirebank.actions.deleteTrack(0)", "false" },
        { "wirebank.project.save('/tmp/never.wrk')", "false" },
        { "wirebank.project.clear()", "false" },
        { "wirebank.project.isDirty()", "false" },
        { "wirebank.ui.openTrackView()", "false" },
    });

    // The deleteTrack and clear calls above reported false, and the arrangement must indeed be
    // untouched.
    EXPECT_EQ (navigator.getNumTracks(), 1);
    EXPECT_FALSE (navigator.isPlaying());
}

TEST_F (ScriptObject, TransportPlaysSeeksSetsTheTempoAndTheMetronome)
{
    // NaN and Infinity leave the position where the row before put it, while a negative time goes
    // to 0. The metronome follows JavaScript truthiness, so 1 switches it on and an empty string
    // off.
    expectTable ({
        { "wirebank.transport.play(); wirebank.transport.isPlaying()", "true" },
        { "wirebank.transport.stop(); wirebank.transport.isPlaying()", "false" },
        { "wirebank.transport.toggle(); wirebank.transport.isPlaying()", "true" },
        { "wirebank.transport.toggle(); wirebank.transport.isPlaying()", "false" },
        // 1.5 s is 66150 samples, lowered to a multiple of the 128-sample buffer.
        { "wirebank.transport.setPosition(1.5); Math.round(wirebank.transport.getPosition() * 44100)", "66048" },
        { "wirebank.transport.setPosition(NaN); Math.round(wirebank.transport.getPosition() * 44100)", "66048" },
        { "wirebank.transport.setPosition(Infinity); Math.round(wirebank.transport.getPosition() * 44100)", "66048" },
        { "wirebank.transport.setPosition(-3); wirebank.transport.getPosition()", "0" },
        { "wirebank.transport.setMetronome(1); wirebank.transport.getMetronome()", "true" },
        { "wirebank.transport.setMetronome(''); wirebank.transport.getMetronome()", "false" },
    });

    // Recording is switched on together with playback, so the single toggle has to end both.
    navigator.setRecording (true);
    navigator.setPlaying (true);
    EXPECT_EQ (run ("wirebank.transport.toggle(); [wirebank.transport.isPlaying(), wirebank.transport.isRecording()].join()"),
               "false,false");
}

TEST_F (ScriptObject, SetBpmTakesTwentyToNineHundredNinetyNineAndAnnouncesOnlyChanges)
{
    ChangeCounter changes;
    Project::getInstance()->addChangeListener (&changes);
    // Change messages arrive later through the message loop. Letting it run here delivers anything
    // still pending from the setup, and the counter is then reset so that only the script's own
    // changes count.
    wirebank::test::runMessageLoopFor (20);
    changes.count = 0;

    struct Case { const char* value; float tempo; int announced; };
    // Values outside the range are refused rather than clamped: 19.99 and 1000 leave 120 in place,
    // while the limits 20 and 999 are accepted. Text is converted as JavaScript does it, so '90.5'
    // works and 'fast' becomes NaN. Setting 120 again is no change and announces nothing.
    const Case cases[] = {
        { "19.99", 120.0f, 0 }, { "1000", 120.0f, 0 }, { "NaN", 120.0f, 0 }, { "'fast'", 120.0f, 0 },
        { "120", 120.0f, 0 }, { "20", 20.0f, 1 }, { "999", 999.0f, 1 }, { "'90.5'", 90.5f, 1 },
    };

    for (auto& c : cases)
    {
        run (juce::String ("wirebank.transport.setBpm(") + c.value + ")");
        // The announcement is asynchronous, so the count is complete only after the loop has run.
        wirebank::test::runMessageLoopFor (20);
        EXPECT_EQ (Project::getInstance()->tempo.load(), c.tempo) << c.value;
        EXPECT_EQ (changes.count, c.announced) << c.value;
        changes.count = 0;
    }

    // The counter is a local object and has to leave the shared project before it goes out of
    // scope. The tempo is put back because the project outlives this test.
    Project::getInstance()->removeChangeListener (&changes);
    Project::getInstance()->setTempo (120.0f);
}

TEST_F (ScriptObject, TracksAreReadByIndexWithDuktapesIntegerConversion)
{
    navigator.addTrack (Track::AUDIO, 44100.0)->setName ("Drums");
    auto* keys = navigator.addTrack (Track::INSTRUMENT, 44100.0);
    keys->setName ("Keys");
    keys->mute = true;
    keys->volume = 0.5f;
    keys->pan = -0.25f;
    keys->gain = 2.0f;

    // An index is converted to an integer first: a missing argument or 'x' becomes 0, and 1.9 is
    // cut to 1. The result is then checked against the range, so -1 and 2 give undefined with two
    // tracks. Track 1 is reported as selected although nothing here selects it explicitly, because
    // it was the last one added.
    expectTable ({
        { "wirebank.tracks.count()", "2" },
        { "JSON.stringify(wirebank.tracks.list())", "[\"Drums\",\"Keys\"]" },
        { "wirebank.tracks.getName()", "Drums" },
        { "wirebank.tracks.getName('x')", "Drums" },
        { "wirebank.tracks.getName(1.9)", "Keys" },
        { "typeof wirebank.tracks.getName(-1)", "undefined" },
        { "typeof wirebank.tracks.getName(2)", "undefined" },
        { "wirebank.tracks.getType(0) + wirebank.tracks.getType(1)", "audioinstrument" },
        { "[wirebank.tracks.isMute(1), wirebank.tracks.isSolo(1), wirebank.tracks.isMute(0)].join()", "true,false,false" },
        { "[wirebank.tracks.getVolume(1), wirebank.tracks.getPan(1), wirebank.tracks.getGain(1)].join()", "0.5,-0.25,2" },
        { "[wirebank.tracks.getVolume(7), wirebank.tracks.isSelected(7), wirebank.tracks.regionCount(7)].join()", "0,false,0" },
        { "wirebank.tracks.isSelected(1)", "true" },
        { "wirebank.tracks.setRecording(1, true) + ',' + wirebank.tracks.isRecording(1)", "true,true" },
        { "wirebank.tracks.setRecording(5, true)", "false" },
    });

    // Read from the track itself, to show that the script's change reached the object and not just
    // the script's own view of it.
    EXPECT_TRUE (keys->recording.load());
    EXPECT_FALSE (navigator.isRecording()) << "arming a track starts no recording";
}

TEST_F (ScriptObject, NotesPairPerKeyByPositionAndSortByStart)
{
    auto* region = addMidiTrackWithRegion (4410, 44100);
    // Moves the region's origin 100 samples into its messages. Note starts are reported relative
    // to it, so a note stored at 0 starts before the region, at -100.
    region->sourceStartSample = 100;

    // Stored out of order: two notes of one key, a chord on two channels, a
    // note without note-off and a note-on of velocity 0 that closes a note.
    region->setMessageList ({
        noteOff (1, 60, 150), noteOn (1, 60, 90, 100), noteOn (1, 60, 80, 0), noteOff (1, 60, 50),
        noteOn (2, 64, 70, 200), noteOn (1, 67, 60, 200), noteOn (1, 64, 50, 200),
        noteOn (1, 72, 40, 300), noteOn (3, 50, 30, 400), noteOn (3, 50, 0, 500),
        juce::MidiMessage::controllerEvent (1, 7, 100),
    });

    // Key 60 pairs 0 with 50 and 100 with 150, which gives starts of -100 and 0 and two lengths of
    // 50. The three notes at 200 are ordered by channel and then by pitch: 1:64, 1:67, 2:64. Pitch
    // 72 never gets a note-off and has length 0, and the velocity 0 message at 500 closes pitch 50
    // after 100 samples. The controller message is not counted, so seven notes remain.
    expectTable ({
        { "wirebank.regions.noteCount(0, 0)", "7" },
        { "var n = wirebank.regions.getNote(0, 0, 0); [n.pitch, n.velocity, n.channel, Math.round(n.startSec * 44100), Math.round(n.lengthSec * 44100)].join()",
          "60,80,1,-100,50" },
        { "var n = wirebank.regions.getNote(0, 0, 1); [n.pitch, Math.round(n.startSec * 44100), Math.round(n.lengthSec * 44100)].join()", "60,0,50" },
        { "var s = []; for (var i = 2; i < 5; i++) { var n = wirebank.regions.getNote(0, 0, i); s.push(n.channel + ':' + n.pitch); } s.join()",
          "1:64,1:67,2:64" },
        { "wirebank.regions.getNote(0, 0, 5).lengthSec", "0" },
        { "var n = wirebank.regions.getNote(0, 0, 6); [n.channel, n.pitch, Math.round(n.lengthSec * 44100)].join()", "3,50,100" },
        { "JSON.stringify(Object.keys(wirebank.regions.getNote(0, 0, 0)))",
          "[\"pitch\",\"velocity\",\"channel\",\"startSec\",\"lengthSec\"]" },
        { "typeof wirebank.regions.getNote(0, 0, 7)", "undefined" },
        { "typeof wirebank.regions.getNote(0, 1, 0)", "undefined" },
        { "wirebank.regions.getStart(0, 0) + ',' + wirebank.regions.getLength(0, 0)", "0.1,1" },
        { "wirebank.regions.getName(0, 0) === undefined", "false" },
    });
}

TEST_F (ScriptObject, AudioRegionsHaveNoNotesAndMissingRegionsTheirNeutralValues)
{
    auto* track = navigator.addTrack (Track::AUDIO, 44100.0);
    // The start of 88200 and length of 22050 samples read as 2 and 0.5 seconds in the table below.
    auto* region = track->addRegion (nullptr, 44100.0, 88200, 22050);
    ASSERT_NE (region, nullptr);
    region->setGain (0.5f);

    expectTable ({
        { "wirebank.regions.noteCount(0, 0)", "0" },
        { "typeof wirebank.regions.getNote(0, 0, 0)", "undefined" },
        { "[wirebank.regions.getStart(0, 0), wirebank.regions.getLength(0, 0), wirebank.regions.getGain(0, 0)].join()", "2,0.5,0.5" },
        { "[wirebank.regions.getGain(0, 3), wirebank.regions.getStart(0, 3), wirebank.regions.isLoop(0, 3)].join()", "1,0,false" },
        { "typeof wirebank.regions.getName(1, 0)", "undefined" },
    });
}

TEST_F (ScriptObject, EveryEditIsOneUndoStepAndUndoReversesOnlyTheLast)
{
    // 44032 is 344 times 128 and so already on the buffer grid, which lets undo return to exactly
    // this number.
    auto* region = addMidiTrackWithRegion (44032, 44100);
    EXPECT_EQ (run ("wirebank.actions.undo()"), "false") << "nothing to undo";

    // 0.5 s later: sample 66082, which the move lowers to a multiple of the 128-sample buffer.
    EXPECT_EQ (run ("wirebank.actions.moveRegion(0, 0, 0.5)"), "true");
    EXPECT_EQ (region->getStartPosition(), 66048);
    EXPECT_EQ (run ("wirebank.actions.addNote(0, 0, 60, 100, 0.25, 0.5)"), "true");
    EXPECT_EQ (run ("wirebank.regions.noteCount(0, 0)"), "1");
    // The note is alone in its transaction. If it had joined the move, the count would be 2 and
    // one undo would reverse both edits.
    EXPECT_EQ (undoManager().getNumActionsInCurrentTransaction(), 1);

    EXPECT_EQ (run ("wirebank.actions.undo()"), "true");
    EXPECT_EQ (run ("wirebank.regions.noteCount(0, 0)"), "0");
    EXPECT_EQ (region->getStartPosition(), 66048) << "only the last edit was undone";

    EXPECT_EQ (run ("wirebank.actions.undo()"), "true");
    EXPECT_EQ (region->getStartPosition(), 44032);
    // The && asks for the second redo only when the first one succeeded, so "true" means that both
    // the move and the note are back.
    EXPECT_EQ (run ("wirebank.actions.redo() && wirebank.actions.redo()"), "true");
    EXPECT_EQ (run ("wirebank.regions.noteCount(0, 0)"), "1");

    // The note stands at the source start plus its seconds, closed after its length.
    const auto& list = region->getMessageList();
    ASSERT_EQ (list.size(), 2u);
    // The source start is 0 here, so 0.25 s gives 0.25 * 44100 = 11025. The note-off follows 0.5
    // s, or 22050 samples, later at 33075.
    EXPECT_EQ (list[0].getTimeStamp(), 11025.0);
    EXPECT_TRUE (list[0].isNoteOn());
    EXPECT_EQ (list[1].getTimeStamp(), 33075.0);
    EXPECT_TRUE (list[1].isNoteOff());

    // The deletion is an undo step as well, and undoing it has to bring the note back.
    EXPECT_EQ (run ("wirebank.actions.deleteNote(0, 0, 0) + ',' + wirebank.regions.noteCount(0, 0)"), "true,0");
    EXPECT_EQ (run ("wirebank.actions.undo() + ',' + wirebank.regions.noteCount(0, 0)"), "true,1");
}

TEST_F (ScriptObject, MoveAndGainClampRefuseNonFiniteValuesAndSkipNoOps)
{
    auto* track = navigator.addTrack (Track::AUDIO, 44100.0);
    auto* region = track->addRegion (nullptr, 44100.0, 44100, 4410);
    ASSERT_NE (region, nullptr);
    // A move by nothing still reports success; only the history shows that no edit was made.
    EXPECT_EQ (run ("wirebank.actions.moveRegion(0, 0, 0)"), "true");
    EXPECT_FALSE (undoManager().canUndo()) << "a delta of 0 adds no undo step";

    // 1e300 is finite, but as a number of samples it is far beyond the 64-bit range, so it has to
    // be refused just like the non-finite values.
    for (auto* bad : { "NaN", "Infinity", "-Infinity", "1e300" })
        EXPECT_EQ (run (juce::String ("wirebank.actions.moveRegion(0, 0, ") + bad + ")"), "false") << bad;

    // An audio region moves by exactly the delta, not to the engine block below it.
    auto& blockSize = Project::getInstance()->bufferSize;
    // The buffer size belongs to the shared project, so it is kept here and put back after the
    // check.
    const auto blockSizeBefore = blockSize.load();
    blockSize = 512;
    EXPECT_EQ (run ("wirebank.actions.moveRegion(0, 0, 1)"), "true");
    // 44100 plus one second is 88200, which is no multiple of 512; lowering it to the block would
    // give 88064.
    EXPECT_EQ (region->getStartPosition(), 88200);
    ASSERT_TRUE (undoManager().undo());
    EXPECT_EQ (region->getStartPosition(), 44100);
    blockSize = blockSizeBefore;

    EXPECT_EQ (run ("wirebank.actions.moveRegion(0, 0, -5)"), "true");
    EXPECT_EQ (region->getStartPosition(), 0) << "before the timeline's start: sample 0";
    EXPECT_EQ (run ("wirebank.actions.moveRegion(0, 4, 1)"), "false");

    // Starts from an empty history, so the moves above cannot mix with the gain edits.
    undoManager().clearUndoHistory();
    struct Case { const char* gain; float expected; const char* result; };
    // Unlike the tempo, a finite gain is clamped to 0 to 4: 10 becomes 4 and -1 becomes 0. The
    // last two rows depend on the third, since a refused value must leave its 0.25 standing.
    const Case cases[] = { { "10", 4.0f, "true" }, { "-1", 0.0f, "true" }, { "0.25", 0.25f, "true" },
                           { "NaN", 0.25f, "false" }, { "Infinity", 0.25f, "false" } };

    for (auto& c : cases)
    {
        EXPECT_EQ (run (juce::String ("wirebank.actions.setRegionGain(0, 0, ") + c.gain + ")"), c.result) << c.gain;
        EXPECT_EQ (region->getGain(), c.expected) << c.gain;
    }

    // Without this, the earlier gain edits would make canUndo true and hide whether the next call
    // added a step.
    undoManager().clearUndoHistory();
    EXPECT_EQ (run ("wirebank.actions.setRegionGain(0, 0, 0.25)"), "true");
    EXPECT_FALSE (undoManager().canUndo()) << "the current gain: no undo step";
}

TEST_F (ScriptObject, AddNoteChecksItsArgumentsAndMidiClipsStayOutsideUndo)
{
    addMidiTrackWithRegion (0, 44100);
    navigator.addTrack (Track::AUDIO, 44100.0)->addRegion (nullptr, 44100.0, 0, 100);

    // The kind of region is checked before the number of arguments: on the audio track addNote(1,
    // 0) is merely false, while the same short call on the MIDI region throws a RangeError.
    // Channels run from 1 to 16. addMidiClip gives the new region's index, or -1 when refused, and
    // the undo in the last row leaves both regions in place because the clip is no undo step.
    expectTable ({
        { "wirebank.actions.addNote(0, 0, 128, 100, 0, 1)", "false" },
        { "wirebank.actions.addNote(0, 0, 60, 128, 0, 1)", "false" },
        { "wirebank.actions.addNote(0, 0, 60, 100, 0, 1, 0)", "false" },
        { "wirebank.actions.addNote(0, 0, 60, 100, 0, 1, 17)", "false" },
        { "wirebank.actions.addNote(0, 0, 60, 100, 0, 0)", "false" },
        { "wirebank.actions.addNote(0, 0, 60, 100, -1, 1)", "false" },
        { "wirebank.actions.addNote(0, 0, 60, 100, NaN, 1)", "false" },
        { "wirebank.actions.addNote(0, 0, 60, 100, 0, Infinity)", "false" },
        { "wirebank.actions.addNote(1, 0, 60, 100, 0, 1)", "false" },
        { "wirebank.actions.addNote(1, 0)", "false" },
        { "wirebank.actions.addNote(0, 0)", "Error: RangeError: addNote: pitch, velocity, startSec and lenSec required" },
        { "wirebank.actions.addNote(0)", "Error: RangeError: addNote: track and region index required" },
        { "wirebank.actions.addNote(0, 0, 60, 100, 0, 1, 16)", "true" },
        { "wirebank.regions.getNote(0, 0, 0).channel", "16" },
        { "wirebank.actions.deleteNote(0, 0, 1)", "false" },
        { "wirebank.actions.addMidiClip(0, 2, 0)", "-1" },
        { "wirebank.actions.addMidiClip(0, NaN, 1)", "-1" },
        { "wirebank.actions.addMidiClip(9, 0, 1)", "-1" },
        { "wirebank.actions.addMidiClip(0, 2, 0.5)", "1" },
        { "wirebank.regions.getStart(0, 1) + ',' + wirebank.regions.getLength(0, 1)", "2,0.5" },
        { "wirebank.actions.undo(); wirebank.tracks.regionCount(0)", "2" },
    });
}

TEST_F (ScriptObject, TracksAreAddedAndDeletedAsUndoStepsWithTheirPatch)
{
    const auto modulesBefore = editor.root->modules->size();

    // Adding a track gives its index, and an instrument track without a plugin gives -1 and adds
    // nothing. Three steps are left to undo: the deletion, the MIDI track and the audio track,
    // which takes the count from 1 to 2, then 1, then 0. The refused calls add no step of their
    // own.
    expectTable ({
        { "wirebank.actions.addAudioTrack()", "0" },
        { "wirebank.actions.addMidiTrack()", "1" },
        { "wirebank.tracks.getType(0) + ',' + wirebank.tracks.getType(1)", "audio,midi" },
        { "wirebank.actions.addInstrumentTrack()", "-1" },
        { "wirebank.actions.addInstrumentTrack('')", "-1" },
        { "wirebank.tracks.count()", "2" },
        { "wirebank.actions.deleteTrack(5)", "false" },
        { "wirebank.actions.deleteTrack(0) + ',' + wirebank.tracks.list()", "true,MIDI 2" },
        { "wirebank.actions.undo() + ',' + wirebank.tracks.count()", "true,2" },
        { "wirebank.actions.undo() + ',' + wirebank.tracks.count()", "true,1" },
        { "wirebank.actions.undo() + ',' + wirebank.tracks.count()", "true,0" },
    });

    EXPECT_EQ (editor.root->modules->size(), modulesBefore) << "undo took the tracks' modules out again";
}

TEST_F (ScriptObject, ProjectSavesIntoNewFoldersLoadsAndClears)
{
    navigator.addTrack (Track::AUDIO, 44100.0);
    const auto target = home().getChildFile ("songs/new/first.wrk");
    // The path is pasted into a JavaScript string literal, where a single backslash would start an
    // escape, so Windows separators are doubled.
    const auto path = target.getFullPathName().replace ("\\", "\\\\");

    expectTable ({
        { "wirebank.project.save()", "false" },
        { "wirebank.project.save('')", "false" },
    });
    // A save without a usable path must be refused before it creates any folder.
    EXPECT_FALSE (home().getChildFile ("songs").exists());

    // Neither "songs" nor "new" exists yet, so the save has to create both before it can write the
    // file.
    EXPECT_EQ (run ("wirebank.project.save('" + path + "')"), "true");
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_GT (target.getSize(), 0);
    EXPECT_EQ (run ("wirebank.project.getCurrentPath()"), target.getFullPathName());
    EXPECT_EQ (run ("wirebank.project.isDirty()"), "false");

    // A target inside a file cannot be made: refused, and no empty file is left.
    const auto blocker = home().getChildFile ("plain.txt");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    EXPECT_EQ (run ("wirebank.project.save('" + blocker.getChildFile ("inner.wrk").getFullPathName() + "')"), "false");
    EXPECT_FALSE (blocker.getChildFile ("inner.wrk").exists());
    EXPECT_EQ (run ("wirebank.project.save('" + home().getFullPathName() + "')"), "false") << "a folder";
    // The current path still names the last successful save, so the two refused targets must not
    // have replaced it.
    EXPECT_EQ (run ("wirebank.project.getCurrentPath()"), target.getFullPathName()) << "a failed save keeps the path";

    EXPECT_EQ (run ("wirebank.project.load('" + home().getFullPathName() + "')"), "false");
    EXPECT_EQ (run ("wirebank.project.load('" + home().getChildFile ("missing.wrk").getFullPathName() + "')"), "false");

    // The successful save cleared this state, so it is set again to reveal whether a refused load
    // touches it.
    editor.setDirty (true);
    const auto broken = home().getChildFile ("broken.wrk");
    ASSERT_TRUE (broken.replaceWithText ("<not xml"));
    EXPECT_EQ (run ("wirebank.project.load('" + broken.getFullPathName() + "')"), "false");
    EXPECT_TRUE (editor.isDirty()) << "a refused file keeps the unsaved-changes state";

    // Clearing removes the tracks but keeps the patch, so the module count is taken just before
    // and compared afterwards.
    const auto modules = editor.root->modules->size();
    EXPECT_EQ (run ("wirebank.project.clear() + ',' + wirebank.tracks.count()"), "true,0");
    EXPECT_EQ (editor.root->modules->size(), modules) << "the patch stays";
}

TEST_F (ScriptObject, ClearingAfterAddingLeavesNothingToUndo)
{
    // Adding and clearing happen in one run. The history has to go with the tracks, or the undo
    // below would act on a track that no longer exists.
    EXPECT_EQ (run ("wirebank.actions.addMidiTrack() + ',' + wirebank.project.clear()"), "0,true");
    EXPECT_EQ (run ("wirebank.actions.undo() + ',' + wirebank.tracks.count()"), "false,0");
}

TEST_F (ScriptObject, ARunStartedInsideAnotherGivesTheOuterRunItsPanelBack)
{
    navigator.addTrack (Track::MIDI, 44100.0);
    JavaScriptEditorComponent inner;   // no links
    // Opening the track view calls back while the outer script is still running, which starts the
    // second panel's script inside the first.
    panel.onOpenTrackView = [&inner] { inner.runScriptText ("wirebank.tracks.count()", "inner"); };

    // The count is read after the nested run has ended. A result of 1 shows that the outer panel
    // is current again; the unlinked inner panel would give 0.
    EXPECT_EQ (run ("wirebank.ui.openTrackView() + ',' + wirebank.tracks.count()"), "true,1");
    // The result line is the second output run; at() throws if there is none, where plain indexing
    // would read past the end.
    EXPECT_EQ (inner.getOutputRuns().at (1).text, "=> 0\n");
    EXPECT_EQ (JavaScriptEditorComponent::getCurrentEditor(), nullptr);
}

TEST_F (ScriptObject, PluginsAndUiWithoutAPluginModule)
{
    navigator.addTrack (Track::MIDI, 44100.0);
    // Only the type of the plugin list is checked, not its contents. Track 0 exists but has no
    // plugin to open, and track 3 does not exist; both give false.
    expectTable ({
        { "Array.isArray(wirebank.plugins.list())", "true" },
        { "wirebank.ui.openPlugin(0)", "false" },
        { "wirebank.ui.openPlugin(3)", "false" },
    });
}

namespace
{
    // Finds a snippet by its exact title. An unknown title is reported as a failure and gives an
    // empty text, because the fatal assertions cannot be used in a function that returns a value.
    juce::String snippetText (const char* title)
    {
        for (auto& snippet : ScriptSnippets::all())
            if (juce::String (snippet.title) == title)
                return juce::String::fromUTF8 (snippet.text);

        ADD_FAILURE() << "no snippet " << title;
        return {};
    }
}

TEST_F (ScriptObject, TheSelfTestSnippetsPassOnARealProject)
{
    panel.clearOutput();
    // Called directly instead of through run(), because the verdict is a printed line and run()
    // gives back only the result or error line.
    EXPECT_TRUE (panel.runScriptText (snippetText ("Smoke test: addTrack -> undo roundtrip"), "script"));
    EXPECT_EQ (panel.getOutputRuns().at (1).text, "PASS: addTrack roundtrip\n");
    // The snippet adds a track and undoes it again, so the arrangement must end as empty as it
    // began.
    EXPECT_EQ (navigator.getNumTracks(), 0);

    // Without a region on track 0 the second self-test only reports it.
    panel.clearOutput();
    EXPECT_TRUE (panel.runScriptText (snippetText ("Smoke test: setRegionGain roundtrip"), "script"));
    // Fatal, because the next lines index the list without a range check.
    ASSERT_EQ (panel.getOutputRuns().size(), 3u);
    EXPECT_EQ (panel.getOutputRuns()[1].text, "No region on track 0 - load a project with audio first.\n");
    EXPECT_EQ (panel.getOutputRuns()[1].colour, juce::Colours::tomato);

    auto* audio = navigator.addTrack (Track::AUDIO, 44100.0);
    auto* region = audio->addRegion (nullptr, 44100.0, 0, 4410);
    ASSERT_NE (region, nullptr);
    // A gain other than the default of 1 shows that the snippet puts back the value it found and
    // does not simply reset it.
    region->setGain (0.8f);
    panel.clearOutput();
    EXPECT_TRUE (panel.runScriptText (snippetText ("Smoke test: setRegionGain roundtrip"), "script"));
    EXPECT_EQ (panel.getOutputRuns().at (1).text, "PASS: gain roundtrip\n");
    EXPECT_FLOAT_EQ (region->getGain(), 0.8f);
}

TEST_F (ScriptObject, HalvingGainsSkipsOtherTracksAndResettingReachesEveryTrack)
{
    auto* audio = navigator.addTrack (Track::AUDIO, 44100.0);
    auto* first = audio->addRegion (nullptr, 44100.0, 0, 4410);
    auto* second = audio->addRegion (nullptr, 44100.0, 44100, 4410);
    addMidiTrackWithRegion (0, 44100);
    ASSERT_TRUE (first != nullptr && second != nullptr);
    // The first region keeps its default gain of 1, so halving must give two different results,
    // 0.5 and 1.5, worked out from each region's own value.
    second->setGain (3.0f);

    EXPECT_EQ (run (snippetText ("Halve all region gains")), "undefined");
    EXPECT_FLOAT_EQ (first->getGain(), 0.5f);
    EXPECT_FLOAT_EQ (second->getGain(), 1.5f);
    EXPECT_EQ (panel.getOutputRuns().at (1).text, "Done.\n");

    int steps = 0;

    // undo() returns false once the history is empty, so the loop counts every step the snippet
    // left and also brings the gains back to 1 and 3.
    while (undoManager().undo())
        ++steps;

    EXPECT_EQ (steps, 2) << "one step per audio region, none for the MIDI track";
    EXPECT_FLOAT_EQ (second->getGain(), 3.0f);

    // After the undo only the second region differs from 1, so its change from 3 to 1 is what
    // shows the reset at work.
    run (snippetText ("Reset all region gains to 1.0"));
    EXPECT_FLOAT_EQ (first->getGain(), 1.0f);
    EXPECT_FLOAT_EQ (second->getGain(), 1.0f);
}
