/*
 * Takes projects with lanes, regions and audio through save and open, and checks that bindings,
 * sounds and files come back. The tests build lanes on the ProjectFiles fixture, save them with
 * ProjectSaver, reopen them with SynthEditor::openFile and compare snapshots from either side. A
 * project on disk is a patch file with an audio and a tracks side file, and some tests edit or
 * damage those side files between the save and the open. Tracks and regions are looked up again
 * after an open, because the lanes are then built from the files.
 */
#include "ProjectFilesFixture.h"

#include "Support/CapturedLog.h"

#include "ui/main/FileImport.h"

#include <sys/stat.h>

// Comparing bytes alone would miss a value that the first save drops, since both saves would lack
// it in the same way. That is why the test also reads values back from the reopened lanes before
// it saves again.
TEST_F (ProjectFiles, AWholeProjectComesBackByteForByteThroughSaveOpenSave)
{
    auto* audio = addTrack (AddTrackAction::Audio);
    auto* midi = addTrack (AddTrackAction::Midi);
    auto* strings = addInstrumentTrack();
    ASSERT_NE (audio, nullptr);
    ASSERT_NE (midi, nullptr);

    // An edited audio region: the save writes its audio into the edits folder.
    const auto sound = tone (22050, 0.5f);
    auto* region = audio->addRegion (&sound, 44100.0, 44100, 22050);
    // Marks the audio as not yet on disk: the save writes it to a file and clears the flag, which
    // is checked after the save.
    region->audioEdited = true;
    region->setGain (1.5f);
    region->setReferenceTempo (100.0);
    region->pitch = 3.0f;

    // Every kind of MIDI event, a note-off with its release velocity among them.
    auto* clip = midi->addMidiRegion (44100.0, 88200, 44100);
    const juce::uint8 sysex[] = { 0xf0, 0x43, 0x10, 0x4c, 0xf7 };
    // The list is not in time order: the note-off at 2000 comes before the controller at 30. The
    // checks after the reopen go by position, so save and open have to keep the order given here.
    clip->setMessageList ({
        juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (10.0),
        juce::MidiMessage::noteOff (1, 60, (juce::uint8) 64).withTimeStamp (2000.0),
        juce::MidiMessage::controllerEvent (1, 74, 33).withTimeStamp (30.0),
        juce::MidiMessage::pitchWheel (1, 9000).withTimeStamp (40.0),
        juce::MidiMessage::programChange (1, 12).withTimeStamp (50.0),
        juce::MidiMessage::channelPressureChange (1, 70).withTimeStamp (60.0),
        juce::MidiMessage::aftertouchChange (1, 60, 20).withTimeStamp (70.0),
        juce::MidiMessage (sysex, (int) sizeof (sysex), 80.0),
        juce::MidiMessage (0x90, 62, 0, 90.0),
    });
    strings->addMidiRegion (44100.0, 0, 22050)->setMessageList ({ juce::MidiMessage::noteOn (1, 48, (juce::uint8) 90) });

    // The first region of a lane names it; the lanes keep names of their own.
    audio->setName ("Audio 1");
    midi->setName ("MIDI 2");
    strings->setName ("Strings");

    auto* lane = audio->automation.findOrCreate ("bus:volume");
    lane->addPoint ({ 1000, 0.25f, wirebank::automation::Point::step });
    lane->addPoint ({ 5000, 0.75f, wirebank::automation::Point::linear });
    audio->automationChanged();
    audio->setBusAutomationTarget (4711, Track::PAN);
    audio->setBusAutomationVisible (true);
    midi->addSend (4711, 0.5f);
    midi->addSend (815, 0.125f);

    const auto target = folder.getChildFile ("song.wrk");
    ASSERT_TRUE (ProjectSaver::save (editor, target).wasOk());
    EXPECT_FALSE (editor.isDirty());
    EXPECT_FALSE (region->audioEdited);
    // The edit file is named after the lane and the region's start: 44100 samples at 44100 Hz is
    // one second, hence 00m01s000, and the space in "Audio 1" becomes an underscore.
    ASSERT_TRUE (region->clipReference.startsWith ("Audio_1_edit_00m01s000"));
    const auto saved = files();
    ASSERT_EQ (saved.size(), 4u) << "patch, both side files and the edited audio";
    // Taken before the reopen replaces the lanes. Three entries show that the instrument lane,
    // which is bound by hand, has its TrackIn too.
    const auto bound = bindings();
    ASSERT_EQ (bound.size(), 3u);

    ASSERT_TRUE (editor.openFile (target).wasOk());
    EXPECT_FALSE (project.untitled);
    EXPECT_EQ (project.file, target);
    EXPECT_EQ (laneNames(), juce::StringArray ({ "Audio 1", "MIDI 2", "Strings" }));
    EXPECT_EQ (headerNames().joinIntoString (", "), laneNames().joinIntoString (", ")) << "the headers show the names the file gives the lanes";
    EXPECT_EQ (bindings(), bound);

    auto* reopened = navigator.getTrack (1);
    ASSERT_NE (reopened, nullptr);
    ASSERT_EQ (reopened->getRegions().size(), 1u);
    // The cast to a reference throws if the region came back as another type, which fails the test
    // here instead of reading through a null pointer.
    const auto& events = dynamic_cast<MidiRegion&> (*reopened->getRegions()[0]).getMessageList();
    ASSERT_EQ (events.size(), 9u);
    EXPECT_EQ (events[1].getVelocity(), 64) << "a note-off keeps its release velocity";
    EXPECT_TRUE (events[4].isProgramChange());
    EXPECT_TRUE (events[7].isSysEx());
    EXPECT_EQ (reopened->getNumSends(), 2);

    auto* reopenedAudio = dynamic_cast<AudioRegion*> (navigator.getTrack (0)->getRegions().front().get());
    ASSERT_NE (reopenedAudio, nullptr);
    EXPECT_EQ (reopenedAudio->getStartPosition(), 44100);
    EXPECT_EQ (reopenedAudio->getGain(), 1.5f);
    // Edit files hold 16 bits, a step of about 0.00003, so 0.0001 allows for the rounding. The
    // samples must come back without the gain of 1.5, which is stored apart from them.
    EXPECT_NEAR (reopenedAudio->getAudio()->getSample (0, 100), sound.getSample (0, 100), 1.0e-4f);

    ASSERT_TRUE (ProjectSaver::save (editor, target).wasOk());
    // A save that wrote the unchanged audio again under the next free name would show up here as a
    // fifth file.
    const auto again = files();
    ASSERT_EQ (again.size(), saved.size());
    expectSameFiles (saved, again);

    // The device modules are named after their strips ("In 1", "Out 1"),
    // which the patch file keeps through a second open.
    ASSERT_TRUE (editor.openFile (target).wasOk());
    ASSERT_TRUE (ProjectSaver::save (editor, target).wasOk());
    expectSameFiles (saved, files());
}

// An import lists a file in audioFiles under its name, so two files called loop.wav compete for
// "loop" and the second becomes "loop (2)". Channels, length and level differ between the two, so
// a region that picked up the other's sound changes its line in describe.
TEST_F (ProjectFiles, SameNameImportsAndTheirCopiesEachPlayTheirOwnSoundAfterReopen)
{
    // "loop.wav" in two folders: a mono file and a louder, longer stereo one.
    const auto writeLoop = [this] (const juce::String& subfolder, int channels, int length, float level)
    {
        const auto file = folder.getChildFile (subfolder).getChildFile ("loop.wav");
        EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        const auto sound = tone (length, level);
        juce::WavAudioFormat wav;
        // The writer takes over the stream and completes the WAV header when it is destroyed, so
        // it has to go out of scope before the file is imported; returning from the lambda does
        // that. With one channel, only the left side of the tone is written.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (file.createOutputStream().release(), 44100.0, (unsigned int) channels, 24, {}, 0));
        EXPECT_TRUE (writer != nullptr && writer->writeFromAudioSampleBuffer (sound, 0, length));
        return file;
    };

    const auto quiet = writeLoop ("one", 1, 4410, 0.25f);
    const auto loud = writeLoop ("two", 2, 8820, 0.75f);
    auto* track = addTrack (AddTrackAction::Audio);
    ASSERT_NE (track, nullptr);
    juce::StringArray boxes;
    // Collects the messages an import would show; an empty list means that neither import
    // complained.
    const FileImport::Context context { &navigator, 44100.0, [&boxes] (auto, const juce::String& title, const juce::String& text)
                                        {
                                            boxes.add (title + ": " + text);
                                        } };

    FileImport::importAudio (context, quiet);
    FileImport::importAudio (context, loud);
    ASSERT_TRUE (boxes.isEmpty()) << boxes.joinIntoString ("\n");
    ASSERT_EQ (track->getRegions().size(), 2u);

    // Copies of each, one of them the trimmed middle of the loud one: copies
    // read their source's samples until the save writes them out.
    auto* quietRegion = dynamic_cast<AudioRegion*> (track->getRegions()[0].get());
    auto* loudRegion = dynamic_cast<AudioRegion*> (track->getRegions()[1].get());
    ASSERT_TRUE (quietRegion != nullptr && loudRegion != nullptr);
    ASSERT_NE (track->pasteRegion (quietRegion, 100000), nullptr);
    ASSERT_NE (track->pasteRegion (loudRegion, 200000), nullptr);
    // A copy takes the trim and length its source has when it is pasted, so the source is narrowed
    // to samples 1000 to 2999 for this one call and widened again afterwards.
    loudRegion->trimOffset = 1000;
    loudRegion->length = 2000;
    ASSERT_NE (track->pasteRegion (loudRegion, 300000), nullptr);
    loudRegion->trimOffset = 0;
    loudRegion->length = 8820;

    // The lines are sorted, so the comparison does not depend on the order of the regions in the
    // lane. The rounding hides the small loss of writing samples to a file. The full quiet copy
    // gives "100000: 4410 2345 0.25", as 0.25 * sin (7.5) is 0.2345.
    const auto describe = [this]
    {
        // Start, length, a left sample of what plays (x 10^4) and the loudness, per region.
        juce::StringArray found;

        for (const auto& region : navigator.getTrack (0)->getRegions())
            if (auto* audio = dynamic_cast<AudioRegion*> (region.get()))
            {
                const auto& samples = *audio->getAudio();
                found.add (juce::String (audio->getStartPosition()) + ": " + juce::String (audio->getAudioLength()) + " "
                           + juce::String (juce::roundToInt (samples.getSample (0, 150) * 10000.0f)) + " "
                           + juce::String (samples.getMagnitude (0, 0, samples.getNumSamples()), 2));
            }

        found.sort (true);
        return found;
    };

    const auto before = describe();
    ASSERT_EQ (before.size(), 5) << before.joinIntoString ("\n");
    // Sample 150 of the trimmed copy is sample 1150 of its source, and 0.75 * sin (57.5) is about
    // 0.6106, so the line holds 6106. Had the trim been lost, it would hold 7035.
    EXPECT_TRUE (before.contains ("300000: 2000 " + juce::String (juce::roundToInt (0.75f * std::sin (0.05 * 1150) * 10000.0f)) + " 0.75"))
        << before.joinIntoString ("\n");

    const auto target = folder.getChildFile ("song.wrk");
    ASSERT_TRUE (ProjectSaver::save (editor, target).wasOk());
    ASSERT_TRUE (editor.openFile (target).wasOk());

    EXPECT_EQ (describe(), before) << before.joinIntoString ("\n");
    EXPECT_EQ (project.audioFiles.at ("loop"), quiet.getFullPathName());
    EXPECT_EQ (project.audioFiles.at ("loop (2)"), loud.getFullPathName());
}

// The move changes the order of the lanes but not which TrackIn plays which track. Pairing by
// position would hand Audio 3 to the first TrackIn, so the first open passes only if the tracks
// file names the TrackIn of each lane. With that attribute removed, pairing by position is just
// what the second open has to do.
TEST_F (ProjectFiles, ReorderedLanesReopenOnTheirOwnTrackInsAndOldFilesPairInOrder)
{
    for (int k = 0; k < 3; ++k)
        addTrack (AddTrackAction::Audio);

    // The last lane moves to the top: lane order no longer follows the patch.
    int from = 0;
    // Between these two calls moved owns the lane and keeps it alive while the navigator does not
    // hold it.
    auto moved = navigator.detachTrack (navigator.getTrack (2), from);
    navigator.insertTrackAt (std::move (moved), 0);
    const auto bound = bindings();
    const auto lanes = laneNames();
    ASSERT_EQ (lanes, juce::StringArray ({ "Audio 3", "Audio 1", "Audio 2" }));

    const auto target = folder.getChildFile ("lanes.wrk");
    ASSERT_TRUE (ProjectSaver::save (editor, target).wasOk());
    ASSERT_TRUE (editor.openFile (target).wasOk());
    EXPECT_EQ (laneNames(), lanes);
    EXPECT_EQ (bindings(), bound) << "each TrackIn plays the track it played";

    // A file written before tracks named their TrackIn pairs them in order.
    const auto tracksFile = ProjectSaver::tracksSideFileFor (target);
    auto xml = juce::parseXML (tracksFile);
    ASSERT_NE (xml, nullptr);

    for (auto* track : xml->getChildWithTagNameIterator ("Track"))
        track->removeAttribute ("trackInIndex");

    ASSERT_TRUE (xml->writeTo (tracksFile));
    ASSERT_TRUE (editor.openFile (target).wasOk());
    EXPECT_EQ (laneNames(), lanes);
    std::vector<juce::String> inOrder;

    // bindings is sorted by module index, so the names come out from the first TrackIn to the
    // last.
    for (const auto& [index, name] : bindings())
        inOrder.push_back (name);

    EXPECT_EQ (inOrder, (std::vector<juce::String> { "Audio 3", "Audio 1", "Audio 2" }));
}

// Both projects are called song.wrk and build their lane the same way, so their audio can end up
// under the same reference; the folder and the level tell them apart. An entry left over from the
// first project could then lead the second to the wrong file.
TEST_F (ProjectFiles, ASecondProjectReadsItsOwnFilesNotTheFirstOnes)
{
    const auto makeProject = [this] (const juce::String& name, float level)
    {
        // Lanes and patch are taken down before the new file, so that the second project does not
        // save the first one's lane along with its own.
        navigator.clearTracks();
        editor.cleanUp();
        editor.newFile();
        auto* track = addTrack (AddTrackAction::Audio);
        const auto sound = tone (4410, level);
        // The flag makes the save write the generated tone to a file, which is what the later open
        // reads.
        track->addRegion (&sound, 44100.0, 0, 4410)->audioEdited = true;
        const auto file = folder.getChildFile (name).getChildFile ("song.wrk");
        EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        EXPECT_TRUE (ProjectSaver::save (editor, file).wasOk());
        return file;
    };

    const auto first = makeProject ("one", 0.25f);
    const auto second = makeProject ("two", 0.75f);

    ASSERT_TRUE (editor.openFile (first).wasOk());
    ASSERT_TRUE (editor.openFile (second).wasOk());
    ASSERT_EQ (project.audioFiles.size(), 1u) << "an opened project starts with an empty audio file table";
    EXPECT_TRUE (project.audioFiles.begin()->second.startsWith (second.getParentDirectory().getFullPathName()));

    auto* region = dynamic_cast<AudioRegion*> (navigator.getTrack (0)->getRegions().front().get());
    ASSERT_NE (region, nullptr);
    // The samples of this sine come within 0.0003 of its peak, so 0.01 is ample, while the first
    // project's 0.25 lies far outside.
    EXPECT_NEAR (region->getAudio()->getMagnitude (0, 0, 4410), 0.75f, 0.01f);

    editor.newFile();
    EXPECT_TRUE (project.audioFiles.empty()) << "a new project starts with an empty table too";
}

// The open itself succeeds, because the patch file is whole; what the project loses is its tie to
// the file. Being untitled, it has to ask at the next save, and the fixture's cancelled dialog
// makes that save fail, so the side files keep what is in them.
TEST_F (ProjectFiles, SideFilesThatCannotBeUsedLeaveTheProjectWithoutAFile)
{
    addTrack (AddTrackAction::Audio);
    const auto target = folder.getChildFile ("song.wrk");
    ASSERT_TRUE (ProjectSaver::save (editor, target).wasOk());
    const auto tracksFile = ProjectSaver::tracksSideFileFor (target);
    const auto intact = tracksFile.loadFileAsString();

    struct Case { const char* name; std::function<void()> damage; const char* logged; };
    // The cases build on each other and need this order: the second puts the tracks file back
    // before it damages the audio side file, and the third deletes that one with the tracks file
    // still whole. The "\n" argument replaces the CRLF line ends that replaceWithText writes by
    // default, which the comparison at the end of the test would notice.
    const Case cases[] = {
        { "damaged tracks file", [&] { tracksFile.replaceWithText ("<Tracks><Track"); }, "openTracks: tracks XML missing or unparsable at " },
        { "damaged audio side file", [&] { tracksFile.replaceWithText (intact, false, false, "\n"); ProjectSaver::audioSideFileFor (target).replaceWithText ("<<"); },
          "openTracks: audio side file unreadable at " },
        { "missing audio side file", [&] { ProjectSaver::audioSideFileFor (target).deleteFile(); }, "openTracks: audio side file missing at " },
    };

    for (const auto& c : cases)
    {
        c.damage();
        // Declared inside the loop, so that a line logged in an earlier case cannot satisfy this
        // one.
        CapturedLog log;
        ASSERT_TRUE (editor.openFile (target).wasOk()) << c.name;
        EXPECT_TRUE (project.untitled) << c.name;
        EXPECT_EQ (project.file, juce::File()) << c.name;
        EXPECT_TRUE (log.lines.joinIntoString ("\n").contains (c.logged)) << c.name;

        // Save asks for a target instead of overwriting what still holds the arrangement.
        const auto before = asked;
        EXPECT_TRUE (editor.saveFile().failed());
        EXPECT_EQ (asked, before + 1) << c.name;
    }

    EXPECT_EQ (navigator.getNumTracks(), 0);
    // This is still the text the second case put back, so neither the opens nor the refused saves
    // have written to it.
    EXPECT_EQ (tracksFile.loadFileAsString(), intact);
}

namespace
{
    // Builds the text in a std::string and converts it once. A juce::String looks for its end at
    // each append, so 200000 appends to one would take quadratic time.
    juce::String repeated (const juce::String& element, int count)
    {
        const std::string one = element.toStdString();
        std::string text;
        text.reserve (one.size() * (size_t) count);

        for (int k = 0; k < count; ++k)
            text += one;

        return juce::String (text);
    }
}

// Each case writes its pair of side files and opens the project in a child process, so a crash
// ends that child alone and is reported under the case's name. There is no time limit: a read that
// never returns shows as a test that stalls.
TEST_F (ProjectFiles, HostileSideFilesOpenWithoutCrashHangOrStrayWrite)
{
    // The threadsafe style starts the test program anew for each child instead of only forking,
    // since a fork copies a single thread and can leave locks held by the others. The child runs
    // this test from the top, so it makes a fixture folder and a pipe of its own.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    addTrack (AddTrackAction::Midi);
    const auto target = folder.getChildFile ("song.wrk");
    ASSERT_TRUE (ProjectSaver::save (editor, target).wasOk());

    // Out of the project's folder, whose files the cases list.
    const auto elsewhere = folder.getSiblingFile (folder.getFileName() + "-pipe");
    // Opening a pipe for reading waits for a writer, and there is none here. files() reads what it
    // finds, so it would hang as well if the pipe lay in the project's folder.
    const auto fifo = elsewhere.getChildFile ("pipe.wav");
    ASSERT_TRUE (elsewhere.createDirectory().wasOk());

    if (! fifo.exists())
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // Takes the tempo as text, so that a case can pass something that is not a number.
    const auto audioSide = [&] (const juce::String& tempo, const juce::String& files)
    {
        return "<Project tempo=\"" + tempo + "\"><AudioFiles>" + files + "</AudioFiles></Project>";
    };
    const auto file = [] (const juce::String& id, const juce::String& path) { return "<File refId=\"" + id + "\" path=\"" + path + "\"/>"; };
    // Two cases put their content in by replacing the empty Sends or Automation element, so both
    // have to stay spelled exactly like this. Otherwise the replacement finds nothing and the case
    // opens a plain empty track.
    const auto track = [] (const juce::String& attributes, const juce::String& content)
    {
        return "<Track type=\"midi\" " + attributes + "><Regions>" + content + "</Regions><Automation version=\"1\"/><Sends/></Track>";
    };
    const auto audioTrack = [] (const juce::String& refId)
    {
        return "<Tracks><Track type=\"audio\"><Regions><Region clipRefId=\"" + refId + "\"/></Regions></Track></Tracks>";
    };

    // opens is the result expected from openFile: odd values and sheer amounts are taken in, while
    // a region whose clip has no readable audio makes the whole open fail.
    struct Case { const char* name; juce::String audio; juce::String tracks; bool opens; };
    // Some numbers leave the range of their type: 99999999999999999999 is above the 64-bit maximum
    // of 9223372036854775807, and 1e400 and 1e309 overflow a double. Others sit exactly on a
    // limit. The audio cases differ in what the path leads to: a device that never ends, a pipe
    // that never starts, a bare file name, a folder, and the patch file, which exists but holds no
    // audio. The long cases repeat elements up to 200000 times to bring out slow or deeply
    // recursive handling.
    const Case cases[] = {
        { "huge numbers", audioSide ("nan", {}),
          "<Tracks>" + track ("midiChannel=\"99999999999999999999999\" busAutoBus=\"9223372036854775807\" busAutoParam=\"-7\"",
                              "<Region sampleOffset=\"99999999999999999999\" numSamples=\"-1e300\" width=\"2147483647\" "
                              "sourceStartSample=\"-9223372036854775808\"><Events><Event type=\"noteon\" note=\"99999\" "
                              "velocity=\"1e308\" channel=\"-2147483648\" timestamp=\"1e400\"/></Events></Region>") + "</Tracks>", true },
        { "tempo far out", audioSide ("1e9", {}), "<Tracks/>", true },
        { "negative tempo", audioSide ("-5", {}), "<Tracks/>", true },
        { "a device as audio", audioSide ("120", file ("dev", "/dev/zero")), audioTrack ("dev"), false },
        { "a pipe as audio", audioSide ("120", file ("pipe", fifo.getFullPathName())), audioTrack ("pipe"), false },
        { "a relative path", audioSide ("120", file ("rel", "song.wrk")), audioTrack ("rel"), false },
        { "a folder as audio", audioSide ("120", file ("dir", folder.getFullPathName())), audioTrack ("dir"), false },
        { "a text file as audio", audioSide ("120", file ("txt", target.getFullPathName())), audioTrack ("txt"), false },
        { "an unknown clip", audioSide ("120", {}), audioTrack ("nothing"), false },
        { "many events", audioSide ("120", {}),
          "<Tracks>" + track ({}, "<Region numSamples=\"1000\"><Events>" + repeated ("<Event raw=\"c2zz\"/><Event type=\"noteon\" note=\"1\"/>", 100000)
                                  + "</Events></Region>") + "</Tracks>", true },
        { "many slots", audioSide ("120", {}),
          "<Tracks>" + track ({}, {}).replace ("<Sends/>", "<Sends>" + repeated ("<Send busModuleIndex=\"abc\" amount=\"1e309\"/><Send busModuleIndex=\"3\" amount=\"nan\"/>", 1000)
                                               + "</Sends><FXSlots>" + repeated ("<Slot index=\"1\" moduleIndex=\"1\"/>", 100000) + "</FXSlots>") + "</Tracks>", true },
        { "many tracks", audioSide ("120", {}), "<Tracks>" + repeated (track ("trackInIndex=\"1\"", {}), 20000) + repeated ("<Marker position=\"nan\"/>", 1000) + "</Tracks>", true },
        { "automation out of range", audioSide ("120", {}),
          "<Tracks>" + track ({}, {}).replace ("<Automation version=\"1\"/>", "<Automation version=\"1\"><Lane paramId=\"x\"><Points>"
                                               + repeated ("<P t=\"99999999999999999999999\" v=\"nan\" c=\"x\"/>", 1000) + "</Points></Lane></Automation>") + "</Tracks>", true },
        { "deep nesting", audioSide ("120", {}), repeated ("<a>", 200000) + repeated ("</a>", 200000), true },
        { "not UTF-8", audioSide ("120", {}), juce::String::fromUTF8 ("<Tracks name=\"\xff\xfe\"/>"), true },
    };

    for (const auto& c : cases)
    {
        // The child answers through its exit code: 0 as expected, 2 when the open went the other
        // way, 3 when the number of files changed. The files are counted after the side files are
        // written, so those do not count as stray. A crash ends the child by a signal, which is
        // not an exit with code 0 either.
        EXPECT_EXIT (
            {
                ProjectSaver::audioSideFileFor (target).replaceWithText (c.audio, false, false, "\n");
                ProjectSaver::tracksSideFileFor (target).replaceWithText (c.tracks, false, false, "\n");
                const auto before = files().size();
                const auto opened = editor.openFile (target);
                const bool stray = files().size() != before;
                std::_Exit (stray ? 3 : (opened.wasOk() == c.opens ? 0 : 2));
            },
            ::testing::ExitedWithCode (0), "")
            << c.name;
    }

    // The fixture removes its own folder only, and this one lies beside it.
    elsewhere.deleteRecursively();
}
