/*
 * Runs the MIDI and audio import commands on files written to temporary places and checks the
 * regions, the project's audio file table, the log and the message boxes that result. The two
 * fixtures build on ImportFixture, whose selected track, navigator position and recorded boxes
 * form the state an import acts on. A track has to be selected before an import can place anything
 * on it, and the result is read back from that track. The helpers turn a region into one
 * comparable string, so a single expectation covers times, bytes and list order.
 */
#include "ImportTestSupport.h"

#include "project/AudioRegion.h"
#include "project/MidiRegion.h"
#include "ui/main/MidiFileImport.h"

namespace
{
    /** Collects the log lines written while it lives. */
    class LogCapture : public juce::Logger
    {
    public:
        // Remembers the logger that was current, so the destructor can put it back. Nested
        // captures must therefore end in the reverse order of their creation, as scoped locals do.
        LogCapture() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
        ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }
        void logMessage (const juce::String& message) override { lines.add (message); }

        juce::Logger* previous;
        juce::StringArray lines;
    };

    juce::MidiMessage at (juce::MidiMessage message, double tick)
    {
        message.setTimeStamp (tick);
        return message;
    }

    /** "time:hex bytes" of each event, in list order. */
    juce::StringArray describe (const MidiRegion& region)
    {
        juce::StringArray result;

        // The cast drops any fraction of a sample, so the text compares whole positions. A group
        // size of 0 prints the bytes without spaces: a note-on for key 60 at velocity 100 on
        // channel 3 reads 923c64.
        for (const auto& m : region.getMessageList())
            result.add (juce::String ((juce::int64) m.getTimeStamp()) + ":"
                        + juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0));

        return result;
    }

    // Null stands for a region count other than one as well as for a single region of another
    // type, so callers assert on the pointer before using it.
    MidiRegion* onlyMidiRegion (Track& track)
    {
        return track.getRegions().size() == 1 ? dynamic_cast<MidiRegion*> (track.getRegions().front().get()) : nullptr;
    }

    class MidiImport : public ImportFixture
    {
    protected:
        juce::TemporaryFile file { ".mid" };
    };

    class AudioImport : public ImportFixture
    {
    protected:
        juce::File folder (const juce::String& name)
        {
            auto dir = home().getChildFile (name);
            dir.createDirectory();
            return dir;
        }
    };
}

// Two tracks on channels 1 and 10, with the kinds the import takes and the
// kinds it drops, at 480 ticks per quarter note (a fixed 120 beats per
// minute: 960 ticks per second), onto a track on channel 3.
TEST_F (MidiImport, MergesEveryTrackOntoTheTrackChannelAtThePlayPosition)
{
    juce::MidiMessageSequence first, second;
    first.addEvent (at (juce::MidiMessage::tempoMetaEvent (400000), 0));
    first.addEvent (at (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0));
    first.addEvent (at (juce::MidiMessage::programChange (1, 5), 100));
    first.addEvent (at (juce::MidiMessage::aftertouchChange (1, 60, 30), 200));
    first.addEvent (at (juce::MidiMessage (0x90, 60, 0), 480));   // a note-on of velocity 0 ends the note
    first.addEvent (at (juce::MidiMessage::controllerEvent (1, 7, 100), 960));
    first.addEvent (at (juce::MidiMessage::pitchWheel (1, 0x3000), 1200));
    first.addEvent (at (juce::MidiMessage::channelPressureChange (1, 40), 1300));
    second.addEvent (at (juce::MidiMessage::noteOn (10, 38, (juce::uint8) 90), 960));
    second.addEvent (at (juce::MidiMessage::noteOff (10, 38, (juce::uint8) 64), 1920));
    ASSERT_TRUE (writeMidiFile (file.getFile(), 480, { first, second }));

    // Two positions tell a region placed at the play position from one fixed at 0. Each pass needs
    // a track without regions, since onlyMidiRegion gives null when there are two.
    for (const int playPosition : { 0, 100000 })
    {
        SCOPED_TRACE (playPosition);
        auto& track = selectTrack (Track::MIDI, 3);
        navigator.setSamplePosition (playPosition);
        const juce::int64 start = navigator.getSamplePosition();
        LogCapture log;

        FileImport::importMidi (context(), file.getFile());

        EXPECT_TRUE (boxes.isEmpty()) << boxes.joinIntoString ("\n");
        auto* region = onlyMidiRegion (track);
        ASSERT_NE (region, nullptr);
        EXPECT_EQ (region->getStartPosition(), start);
        // One tick is 44100 / 960 = 45.9375 samples, so ticks 480, 960 and 1200 become 22050,
        // 44100 and 55125. The event list keeps the first track's events ahead of the second's,
        // which is why 55125 stands before 44100 below.
        EXPECT_EQ (region->getNumSamples(), 88200);   // tick 1920 at 44.1 kHz

        // Each event sits its file time after the region's start, on channel 3.
        EXPECT_EQ (describe (*region).joinIntoString (" "),
                   "0:923c64 22050:823c00 44100:b20764 55125:e20060 44100:92265a 88200:822640");

        // Playback hears them where they lie: in the arrangement at start + time.
        ASSERT_NE (region->getPlayableMessages(), nullptr);
        // Ten events were written and six remain: the tempo, the program change, the key pressure
        // and the channel pressure are dropped.
        EXPECT_EQ (region->getPlayableMessages()->size(), 6u);
        EXPECT_EQ (region->getMessages (22050, 1).size(), 1u);

        EXPECT_TRUE (log.lines.contains ("Imported MIDI file with 2 tracks"));
        EXPECT_TRUE (log.lines.contains ("Successfully imported MIDI file: " + file.getFile().getFileName()));
    }
}

TEST_F (MidiImport, TimeCodeFormatZeroAndEmptyTracks)
{
    auto& track = selectTrack (Track::INSTRUMENT, 20);   // channels beyond 16 play on 16

    // 25 frames of 40 ticks: 1000 ticks per second; one track (format 0).
    juce::MidiMessageSequence notes;
    // At 1000 ticks per second, tick 500 is 22050 samples and tick 1500 is 66150. The status bytes
    // 9f and 8f carry channel 16 in their low four bits, which count from 0.
    notes.addEvent (at (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 127), 500));
    notes.addEvent (at (juce::MidiMessage::noteOff (2, 64), 1500));
    ASSERT_TRUE (writeMidiFile (file.getFile(), (short) 0xe728, { notes }));

    FileImport::importMidi (context(), file.getFile());
    auto* region = onlyMidiRegion (track);
    ASSERT_NE (region, nullptr);
    EXPECT_EQ (describe (*region).joinIntoString (" "), "22050:9f407f 66150:8f4000");
    EXPECT_EQ (region->getNumSamples(), 66150);

    // A file whose tracks hold no events gives one second and no events.
    auto& other = selectTrack (Track::MIDI);
    ASSERT_TRUE (writeMidiFile (file.getFile(), 96, { juce::MidiMessageSequence() }));
    FileImport::importMidi (context(), file.getFile());
    auto* empty = onlyMidiRegion (other);
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (empty->getNumSamples(), 44100);
    EXPECT_TRUE (empty->getMessageList().empty());
    EXPECT_TRUE (boxes.isEmpty()) << boxes.joinIntoString ("\n");
}

// Compares the boxes of six refusals as one list at the end, so the order of the calls matters and
// an unexpected box fails the test too. The first entry comes from canImportMidi, which shows its
// box itself instead of leaving that to the caller.
TEST_F (MidiImport, RefusalsShowTheirBoxAndChangeNothing)
{
    juce::MidiMessageSequence note;
    note.addEvent (at (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0));
    note.addEvent (at (juce::MidiMessage::noteOff (1, 60), 240));
    ASSERT_TRUE (writeMidiFile (file.getFile(), 480, { note }));
    const auto name = file.getFile().getFileName();

    // Nothing selected, an audio track: no file is even asked for.
    EXPECT_FALSE (FileImport::canImportMidi (context()));
    auto& audio = selectTrack (Track::AUDIO);
    FileImport::importMidi (context(), file.getFile());
    EXPECT_TRUE (audio.getRegions().empty());

    auto& midi = selectTrack (Track::MIDI);
    const auto textFile = home().getChildFile ("notes.txt");
    // The copy holds a valid MIDI file, so its extension alone is what gets it refused.
    ASSERT_TRUE (file.getFile().copyFileTo (textFile));
    FileImport::importMidi (context(), textFile);

    // Zero ticks per quarter note, and a file ending beyond the track length
    // (600 s: 1 tick per quarter note is 2 per second, so tick 1202 is at 601 s).
    const auto zeroDivision = home().getChildFile ("zero.mid");
    ASSERT_TRUE (writeMidiFile (zeroDivision, 1, { note }));
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (zeroDivision.loadFileAsData (bytes));
        // The header chunk's id and length take 4 bytes each, the format and the track count 2
        // each, so the division sits at offsets 12 and 13.
        static_cast<char*> (bytes.getData())[12] = 0;   // the division's two bytes
        static_cast<char*> (bytes.getData())[13] = 0;
        ASSERT_TRUE (zeroDivision.replaceWithData (bytes.getData(), bytes.getSize()));
    }
    FileImport::importMidi (context(), zeroDivision);

    juce::MidiMessageSequence late;
    late.addEvent (at (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 1202));
    const auto tooLong = home().getChildFile ("long.mid");
    ASSERT_TRUE (writeMidiFile (tooLong, 1, { late }));
    FileImport::importMidi (context(), tooLong);

    // Within the track length from 0, but not from a play position near its end.
    late.clear();
    // Tick 1180 at 2 ticks per second is 590 s. From a start at 20 s the end falls at 610 s,
    // beyond the 600 s limit; from 0 it fits, as the last import of this test shows.
    late.addEvent (at (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 1180));
    ASSERT_TRUE (writeMidiFile (tooLong, 1, { late }));
    navigator.setSamplePosition (44100 * 20);
    FileImport::importMidi (context(), tooLong);

    EXPECT_EQ (boxes, (juce::StringArray {
        "No Track Selected: Please select a MIDI or Instrument track before importing MIDI files.",
        "Invalid Track Type: MIDI files can only be imported to MIDI or Instrument tracks.",
        "Invalid File Type: Please select a valid MIDI file (.mid or .midi)",
        "Import Error: Failed to read MIDI file: zero.mid",
        "Import Error: Failed to read MIDI file: long.mid",
        "Import Error: Failed to read MIDI file: long.mid" }));
    EXPECT_TRUE (midi.getRegions().empty());

    navigator.setSamplePosition (0);
    FileImport::importMidi (context(), tooLong);
    EXPECT_EQ (midi.getRegions().size(), 1u);
}

TEST (MidiFileImport, TicksPerSecondOfEachTimeFormat)
{
    // A positive division counts ticks per quarter note, two of which pass each second: 480 gives
    // 960. A negative one holds minus the frame rate in its high byte and the ticks per frame in
    // its low byte: 0xe250 is -30 and 80, so 2400. For 0xe700 the product is 25 * 0.
    EXPECT_EQ (MidiFileImport::ticksPerSecond (480), 960.0);
    EXPECT_EQ (MidiFileImport::ticksPerSecond ((short) 0xe250), 2400.0);
    EXPECT_EQ (MidiFileImport::ticksPerSecond ((short) 0xe700), 0.0);
    EXPECT_EQ (MidiFileImport::ticksPerSecond (0), 0.0);
}

TEST_F (AudioImport, TakesWavAifAndMp3ByTheirExtensionInAnyCase)
{
    auto& track = selectTrack (Track::AUDIO);
    const auto dir = folder ("sounds");
    const auto wav = dir.getChildFile ("loop.wav");
    const auto aif = dir.getChildFile ("loop.aif");
    ASSERT_TRUE (writeWavFile (wav, 4410));
    ASSERT_TRUE (writeWavFile (aif, 4410, 2, true));

    // The names differ before the extension too, so each file would get its own key in the audio
    // file table. The same content is taken as c.aif and refused as e.aiff, so the name decides.
    const struct { const char* name; const juce::File& content; bool taken; } cases[] = {
        { "a.wav", wav, true }, { "b.WAV", wav, true }, { "c.aif", aif, true }, { "d.AIF", aif, true },
        { "e.aiff", aif, false }, { "f.txt", wav, false }, { "g", wav, false },
    };

    for (const auto& c : cases)
    {
        const auto copy = dir.getChildFile (c.name);
        ASSERT_TRUE (c.content.copyFileTo (copy));
        const auto before = track.getRegions().size();
        FileImport::importAudio (context(), copy);
        // A refused extension adds neither a region nor a table entry, and the check after the
        // loop shows that it brings up no box either.
        EXPECT_EQ (track.getRegions().size(), before + (c.taken ? 1 : 0)) << c.name;
        EXPECT_EQ (Project::getInstance()->audioFiles.count (copy.getFileNameWithoutExtension()), c.taken ? 1u : 0u) << c.name;
    }

    EXPECT_TRUE (boxes.isEmpty()) << boxes.joinIntoString ("\n");

    // Without a selected track the command does nothing and says nothing.
    FileImport::Context none { nullptr, 44100.0, context().showMessage };
    EXPECT_FALSE (FileImport::canImportAudio (none));
    FileImport::importAudio (none, wav);
    EXPECT_TRUE (boxes.isEmpty());
}

// The table maps an id, taken from the file name without its extension, to a full path. A path
// already listed reuses its id, while another path of the same name gets a new one, so regions
// made earlier keep their own file.
TEST_F (AudioImport, OneFileTwiceKeepsOneEntryAndAnotherFolderGetsAFreeId)
{
    auto& track = selectTrack (Track::AUDIO);
    const auto first = folder ("one").getChildFile ("kick.wav");
    const auto second = folder ("two").getChildFile ("kick.wav");
    ASSERT_TRUE (writeWavFile (first, 1000));
    ASSERT_TRUE (writeWavFile (second, 3000));

    FileImport::importAudio (context(), first);
    FileImport::importAudio (context(), first);
    FileImport::importAudio (context(), second);

    ASSERT_EQ (track.getRegions().size(), 3u);
    const auto& table = Project::getInstance()->audioFiles;
    EXPECT_EQ (table, (std::map<juce::String, juce::String> { { "kick", first.getFullPathName() },
                                                               { "kick (2)", second.getFullPathName() } }));

    // The lengths 1000 and 3000 tell the two kick.wav files apart, so each string ties a region's
    // id to the audio it really holds.
    juce::StringArray references;
    for (const auto& region : track.getRegions())
        if (auto* audio = dynamic_cast<AudioRegion*> (region.get()))
            references.add (audio->clipReference + "=" + juce::String (audio->getAudioLength()));

    // Every region starts at 0, as the command places them; the track moves a
    // region that would overlap to the first free start.
    EXPECT_EQ (references, (juce::StringArray { "kick=1000", "kick=1000", "kick (2)=3000" }));
}

TEST_F (AudioImport, AnUnreadableFileIsReportedAndEntersNothing)
{
    auto& track = selectTrack (Track::AUDIO);
    const auto bad = folder ("bad").getChildFile ("noise.wav");
    // The text starts with RIFF but has no wave chunks behind it, so the file passes the extension
    // check and fails when its content is read.
    ASSERT_TRUE (bad.replaceWithText ("RIFF not really a wave file"));

    FileImport::importAudio (context(), bad);

    EXPECT_EQ (boxes, juce::StringArray ("Import Error: Failed to read audio file: noise.wav"));
    EXPECT_TRUE (track.getRegions().empty());
    EXPECT_TRUE (Project::getInstance()->audioFiles.empty());
}
