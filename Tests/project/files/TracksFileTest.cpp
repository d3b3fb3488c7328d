/*
 * Checks how tracks, regions, MIDI events and markers become the elements of a side file and how
 * events and markers are read back, and how recorded or bounced audio files are named, registered
 * and written. The writer's output is mostly compared as one string of attributes, which fixes
 * their order as well as their values. Reader cases feed in hand-made elements, including damaged
 * ones, and a round trip joins both directions. The registration test changes the map of audio
 * files in the shared Project instance, so it saves the map first and puts it back at the end.
 */
#include "Support/CapturedLog.h"

#include "engine/PluginModule.h"
#include "project/AudioFileNames.h"
#include "project/AudioRegion.h"
#include "project/Project.h"
#include "project/Track.h"
#include "project/TracksFileReader.h"
#include "project/TracksFileWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // Builds an Event element from name and value pairs. Values may be numbers or text, so a case
    // can imitate both typed properties and those parsed from a file.
    juce::ValueTree event (std::initializer_list<std::pair<const char*, juce::var>> attributes)
    {
        juce::ValueTree element ("Event");

        for (const auto& [name, value] : attributes)
            element.setProperty (name, value, nullptr);

        return element;
    }

    /** The attributes of an element as "name=value" in their order. */
    juce::String attributesOf (const juce::ValueTree& element)
    {
        // Properties keep the order in which they were first set, so comparing the joined text
        // also catches a changed order.
        juce::StringArray parts;

        for (int k = 0; k < element.getNumProperties(); ++k)
            parts.add (element.getPropertyName (k).toString() + "=" + element.getProperty (element.getPropertyName (k)).toString());

        return parts.joinIntoString (" ");
    }

}

TEST (TracksFileWriter, EventsOfEveryKindAreWrittenWithTheirAttributesInOrder)
{
    // A complete SysEx message with its f0 start and f7 end, since the raw bytes are written out
    // whole.
    const juce::uint8 sysex[] = { 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7 };

    struct Case { juce::MidiMessage message; const char* expected; };
    // Timestamps lose their fraction, so 1234.9 becomes 1234. A note-on status with velocity 0 is
    // written as noteoff. The pitch bytes 0x00 and 0x40 combine as 0x40 * 128 = 8192. Kinds
    // without a type word carry their bytes as hex instead: program 42 on channel 3 is c2 2a.
    // Messages that belong to no channel get channel 0.
    const Case cases[] = {
        { juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100).withTimeStamp (1234.9),
          "type=noteon note=60 channel=2 velocity=100 timestamp=1234" },
        { juce::MidiMessage (0x90, 61, 0, 7.0), "type=noteoff note=61 channel=1 velocity=0 timestamp=7" },
        { juce::MidiMessage::noteOff (16, 62, (juce::uint8) 33).withTimeStamp (8.0),
          "type=noteoff note=62 channel=16 velocity=33 timestamp=8" },
        { juce::MidiMessage::controllerEvent (5, 7, 99).withTimeStamp (9.0),
          "type=control controller=7 value=99 channel=5 velocity=0 timestamp=9" },
        { juce::MidiMessage (0xe0, 0x00, 0x40, 10.0), "type=pitch pitch=8192 channel=1 velocity=0 timestamp=10" },
        { juce::MidiMessage::programChange (3, 42).withTimeStamp (11.0), "channel=3 velocity=0 timestamp=11 raw=c22a" },
        { juce::MidiMessage::channelPressureChange (4, 90).withTimeStamp (12.0), "channel=4 velocity=0 timestamp=12 raw=d35a" },
        { juce::MidiMessage::aftertouchChange (1, 64, 5).withTimeStamp (13.0), "channel=1 velocity=0 timestamp=13 raw=a04005" },
        { juce::MidiMessage::midiClock().withTimeStamp (14.0), "channel=0 velocity=0 timestamp=14 raw=f8" },
        { juce::MidiMessage (sysex, (int) sizeof (sysex), 15.0), "channel=0 velocity=0 timestamp=15 raw=f07e7f0901f7" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (attributesOf (TracksFileWriter::createEventElement (c.message)), juce::String (c.expected))
            << c.message.getDescription();
}

TEST (TracksFileReader, EventsAreReadLikeTheirFactoriesWithLimitsAndRawBytes)
{
    // An empty bytes value means that the reader must refuse the element.
    struct Case { juce::ValueTree element; std::optional<std::vector<int>> bytes; double time; };
    // Type words are trimmed and compared without case. Channels are limited to 1 to 16, so 0
    // gives status 0x90 and 17 gives 0x9f. Note, controller and control value keep their low seven
    // bits: 188 becomes 60, 135 becomes 7 and 200 becomes 72. Velocity is limited instead, so -3
    // becomes 0, where masking would give 125. A missing timestamp reads as 0. Raw hex may be in
    // either case but must form one complete message.
    const Case cases[] = {
        { event ({ { "type", " NOTEON " }, { "note", 60 }, { "velocity", 127.4 }, { "channel", 0 }, { "timestamp", 5 } }),
          std::vector<int> { 0x90, 60, 127 }, 5.0 },
        { event ({ { "type", "noteon" }, { "note", 188 }, { "velocity", -3 }, { "channel", 17 } }), std::vector<int> { 0x9f, 60, 0 }, 0.0 },
        { event ({ { "type", "noteoff" }, { "note", 61 }, { "velocity", 33 }, { "channel", 2 }, { "timestamp", 9 } }),
          std::vector<int> { 0x81, 61, 33 }, 9.0 },
        { event ({ { "type", "control" }, { "controller", 135 }, { "value", 200 }, { "channel", 3 } }), std::vector<int> { 0xb2, 7, 72 }, 0.0 },
        { event ({ { "type", "pitch" }, { "pitch", 8192 }, { "channel", 1 } }), std::vector<int> { 0xe0, 0x00, 0x40 }, 0.0 },
        { event ({ { "type", "note" }, { "note", 60 } }), std::nullopt, 0.0 },
        { event ({ { "channel", 3 }, { "timestamp", 11 }, { "raw", "c22a" } }), std::vector<int> { 0xc2, 0x2a }, 11.0 },
        { event ({ { "raw", "F07E7F0901F7" } }), std::vector<int> { 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7 }, 0.0 },
        { event ({ { "raw", "c2" } }), std::nullopt, 0.0 },             // cut short
        { event ({ { "raw", "c2aa" } }), std::nullopt, 0.0 },           // a data byte with the top bit
        { event ({ { "raw", "f07e" } }), std::nullopt, 0.0 },           // SysEx without its end
        { event ({ { "raw", "2a" } }), std::nullopt, 0.0 },             // no status byte
        { event ({ { "raw", "c2zz" } }), std::nullopt, 0.0 },
        { event ({ { "raw", "c2a" } }), std::nullopt, 0.0 },
        { event ({}), std::nullopt, 0.0 },
    };

    for (const auto& c : cases)
    {
        const auto message = TracksFileReader::readEvent (c.element);
        // Has to stop the test on a mismatch, because the lines below dereference both optionals.
        ASSERT_EQ (message.has_value(), c.bytes.has_value()) << attributesOf (c.element);

        // A refused element has no bytes or time left to compare.
        if (! message.has_value())
            continue;

        // The end pointer comes from the message's own size, so surplus or lacking bytes fail the
        // comparison too.
        std::vector<int> bytes (message->getRawData(), message->getRawData() + message->getRawDataSize());
        EXPECT_EQ (bytes, *c.bytes) << attributesOf (c.element);
        EXPECT_EQ (message->getTimeStamp(), c.time) << attributesOf (c.element);
    }
}

TEST (TracksFileReader, EveryWrittenEventComesBackWithItsBytes)
{
    // Covers both forms of storage: notes, controllers and pitch go through their type words, the
    // others through raw hex. The SysEx factory adds the start and end bytes around the three
    // given here.
    const juce::MidiMessage messages[] = {
        juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), juce::MidiMessage::noteOff (2, 60, (juce::uint8) 64),
        juce::MidiMessage::controllerEvent (9, 1, 2), juce::MidiMessage::pitchWheel (3, 12345),
        juce::MidiMessage::programChange (10, 5), juce::MidiMessage::channelPressureChange (1, 3),
        juce::MidiMessage::aftertouchChange (16, 127, 1), juce::MidiMessage::midiStart(),
        juce::MidiMessage::createSysExMessage ("\x01\x02\x03", 3),
    };

    for (const auto& original : messages)
    {
        // The timestamp is a whole number because the writer drops fractions; 77.5 would not come
        // back equal.
        const auto back = TracksFileReader::readEvent (TracksFileWriter::createEventElement (original.withTimeStamp (77.0)));
        ASSERT_TRUE (back.has_value()) << original.getDescription();
        // Memory blocks compare size and content, so a message cut short cannot pass as equal.
        EXPECT_EQ (juce::MemoryBlock (back->getRawData(), (size_t) back->getRawDataSize()),
                   juce::MemoryBlock (original.getRawData(), (size_t) original.getRawDataSize()))
            << original.getDescription();
        EXPECT_EQ (back->getTimeStamp(), 77.0);
    }
}

TEST (TracksFileReader, MarkersTakeDefaultsAndCountNonFinitePositionsAsMissing)
{
    juce::ValueTree markers ("Markers");
    markers.appendChild (juce::ValueTree ("Marker").setProperty ("position", 12.5, nullptr).setProperty ("name", "Chorus", nullptr)
                             .setProperty ("type", "loop", nullptr).setProperty ("loopRepeats", 4, nullptr), nullptr);
    // A child of another type still counts as a marker and takes every default, which is why four
    // are read below.
    markers.appendChild (juce::ValueTree ("Anything"), nullptr);
    // The type word is exact here, unlike that of events: "Loop" with a capital makes no loop
    // marker. The negative repeat count falls back to 1.
    markers.appendChild (juce::ValueTree ("Marker").setProperty ("position", "nan", nullptr).setProperty ("type", "Loop", nullptr)
                             .setProperty ("loopRepeats", -7, nullptr), nullptr);
    markers.appendChild (juce::ValueTree ("Marker").setProperty ("position", "inf", nullptr), nullptr);

    const auto read = TracksFileReader::readMarkers (markers);
    ASSERT_EQ (read.size(), 4u);
    EXPECT_EQ (read[0].position, 12.5);
    EXPECT_EQ (read[0].name, "Chorus");
    EXPECT_TRUE (read[0].loop);
    EXPECT_EQ (read[0].loopRepeats, 4);

    // The unrelated element, the one with "nan" and the one with "inf" all end up with the same
    // defaults.
    for (size_t k = 1; k < 4; ++k)
    {
        EXPECT_EQ (read[k].position, 0.0);
        EXPECT_FALSE (read[k].loop);
        EXPECT_EQ (read[k].loopRepeats, 1);
    }

    EXPECT_EQ (read[1].name, "Marker");

    // Written as read: a loop marker with four repeats.
    const auto tree = TracksFileWriter::build ({}, &read, 44100.0);
    // With no tracks passed in, the Markers element is the only child of the root.
    ASSERT_EQ (tree.getNumChildren(), 1);
    EXPECT_EQ (attributesOf (tree.getChild (0).getChild (0)), "position=12.5 name=Chorus type=loop loopRepeats=4");
}

TEST (TracksFileWriter, TracksCarryTheAttributesOfTheirKindAndEmptyListsStayPresent)
{
    // One track of each kind, because the kind decides which attributes are written: midiChannel
    // is absent for audio, interface appears for MIDI only and plugin for the instrument only.
    Track audio (Track::AUDIO, 44100.0), midi (Track::MIDI, 44100.0), instrument (Track::INSTRUMENT, 44100.0);
    midi.addMidiRegion (44100.0, 0, 44100);   // the first region names its lane; the names below stand
    audio.setName ("Vox");
    midi.setName ("Keys");
    midi.interfaceName = "Port 1";
    midi.midiChannel = 3;
    instrument.setName ("Synth");
    instrument.pluginName = "OV-1";
    instrument.busAutoBus = 77;
    instrument.busAutoParam = Track::PAN;
    instrument.addSend (12, 0.25f);

    // The callback supplies the trackInIndex. It answers 9 for the MIDI track alone, and an empty
    // answer leaves the attribute out instead of writing a placeholder.
    const auto tree = TracksFileWriter::build ({ &audio, &midi, &instrument }, nullptr, 44100.0,
                                               [&] (const Track& t) { return &t == &midi ? std::optional<juce::int64> (9) : std::nullopt; });
    ASSERT_EQ (tree.getNumChildren(), 3) << "no Markers without a time ruler";

    // An untouched track still writes its bus automation fields, with -1 for no bus.
    EXPECT_EQ (attributesOf (tree.getChild (0)), "name=Vox type=audio busAutoVisible=0 busAutoBus=-1 busAutoParam=0");
    EXPECT_EQ (attributesOf (tree.getChild (1)),
               "name=Keys type=midi midiChannel=3 interface=Port 1 busAutoVisible=0 busAutoBus=-1 busAutoParam=0 trackInIndex=9");
    EXPECT_EQ (attributesOf (tree.getChild (2)),
               "name=Synth type=instrument midiChannel=1 plugin=OV-1 busAutoVisible=0 busAutoBus=77 busAutoParam=2");

    // The three lists are present in this fixed order even when they are empty, so the checks
    // below can reach them by index.
    for (const auto& track : tree)
    {
        EXPECT_EQ (track.getChild (0).getType().toString(), "Regions");
        EXPECT_EQ (track.getChild (1).getType().toString(), "Automation");
        EXPECT_EQ (track.getChild (2).getType().toString(), "Sends");
    }

    // Second track, its Regions list, first region. That region has no messages but still holds an
    // empty Events element.
    const auto region = tree.getChild (1).getChild (0).getChild (0);
    EXPECT_EQ (region.getChild (0).getType().toString(), "Events");
    EXPECT_EQ (region.getChild (0).getNumChildren(), 0);
    EXPECT_EQ (attributesOf (tree.getChild (2).getChild (2).getChild (0)), "busModuleIndex=12 amount=0.25");

    // An empty marker list differs from a null pointer: it writes a Markers element without
    // children, where null writes none. With nothing to measure, a rate of 0 does no harm to this
    // build.
    const std::vector<TracksFileWriter::Marker> none;
    const auto empty = TracksFileWriter::build ({}, &none, 0.0);
    ASSERT_EQ (empty.getNumChildren(), 1);
    EXPECT_EQ (empty.getChild (0).getType().toString(), "Markers");
    EXPECT_EQ (empty.getChild (0).getNumChildren(), 0);
}

TEST (TracksFileWriter, AudioRegionsWithoutAFileOrSamplesAreDroppedWithOneLogLine)
{
    Track track (Track::AUDIO, 44100.0);
    juce::AudioBuffer<float> audio (2, 44100);
    audio.clear();
    // The clip reference set on the next line is what makes this region saveable; the second
    // region has the same audio but no reference.
    auto* kept = track.addRegion (&audio, 44100.0, 0, 44100);
    kept->clipReference = "kick";
    track.addRegion (&audio, 44100.0, 88200, 44100);   // no file behind it

    // Has to exist before the build, since it collects the lines logged from then on.
    CapturedLog log;
    const auto tree = TracksFileWriter::build ({ &track }, nullptr, 44100.0);
    const auto regions = tree.getChild (0).getChild (0);
    ASSERT_EQ (regions.getNumChildren(), 1);
    EXPECT_EQ (regions.getChild (0).getProperty ("clipRefId").toString(), "kick");
    // Comparing the joined lines also proves that the kept region logs nothing. The sample count
    // of 44100 shows that the empty reference alone caused the drop.
    EXPECT_EQ (log.lines.joinIntoString ("|"), "TrackNavigator: dropping unsaveable region (refId='', samples=44100)");
}

TEST (TracksFileWriter, AnAudioRegionWithoutStoredLengthIsMeasuredByItsWidthAtTheDeviceRate)
{
    Track track (Track::AUDIO, 44100.0);
    juce::AudioBuffer<float> audio (2, 1000);
    audio.clear();
    auto* region = track.addRegion (&audio, 44100.0, 0, 1000);
    // A length of 0 stands for no stored length, so the width has to serve as the measure.
    region->length = 0;
    region->zoom = 40.0f;
    region->boundsGuard = true;
    region->setSize (100, 85);
    region->boundsGuard = false;

    // 100 pixels at 40 pixels per second are 2.5 seconds, and 2.5 * 44100 = 110250. The buffer
    // holds only 1000 samples, so the result clearly comes from the width.
    EXPECT_EQ (TracksFileWriter::savedLength (*region, 44100.0), 110250);
    // Without a device rate the width cannot be turned into samples, and the region's own sample
    // count is used.
    EXPECT_EQ (TracksFileWriter::savedLength (*region, 0.0), region->getNumSamples());
}

TEST (AudioFileNames, NamesReplaceUnsafeCharactersFormatTheStartAndStayWithinTheFileSystemLimit)
{
    struct Case { const char* track; const char* infix; double seconds; const char* expected; };
    // Each replaced character gives one underscore, so the colon and space in "Synth: 1" leave
    // two. Minutes have no hour field above them and run past 59: 3725 seconds are 62 minutes and
    // 5 seconds. The fraction is written as three digits of milliseconds, so 83.25 ends in 23s250.
    const Case cases[] = {
        { "Audio 1", "_rec_", 83.25, "Audio_1_rec_01m23s250.wav" },
        { "a/b:c", "_rec_", 0.0, "a_b_c_rec_00m00s000.wav" },
        { "Lead/Synth: 1", "_bounce_", 75.5, "Lead_Synth__1_bounce_01m15s500.wav" },
        { "Pad", "_bounce_", 3725.0, "Pad_bounce_62m05s000.wav" },
    };

    // The start is passed in samples, so the seconds are converted at the same rate that the
    // function divides by: 83.25 * 48000 = 3996000.
    for (const auto& c : cases)
        EXPECT_EQ (AudioFileNames::fileName (c.track, c.infix, (juce::int64) std::llround (c.seconds * 48000.0), 48000.0),
                   juce::String (c.expected));

    // A very long name (multi-byte characters) keeps room for a "(N)" counter.
    const auto longName = juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xc3\xa4")), 400);
    const auto name = AudioFileNames::fileName (longName, "_rec_", 0, 48000.0);
    // The name is 400 characters of two bytes each, 800 bytes in all, so the limit must be applied
    // to bytes and not characters. The 8 bytes on top are the room kept for the counter.
    EXPECT_LE (name.getNumBytesAsUTF8() + 8, (size_t) AudioFileNames::maxFileNameBytes);
    // The shortening takes from the track name and leaves the infix, time and extension whole.
    EXPECT_TRUE (name.endsWith ("_rec_00m00s000.wav"));
    EXPECT_TRUE (name.startsWith (juce::String (juce::CharPointer_UTF8 ("\xc3\xa4\xc3\xa4"))));

    // Without a rate the time is zero.
    EXPECT_EQ (AudioFileNames::fileName ("x", "_bounce_", 1000, 0.0), "x_bounce_00m00s000.wav");
}

TEST (AudioFileNames, AnIdTakenByAnotherFileGivesTheNewFileAFreeId)
{
    auto& project = *Project::getInstance();
    // A copy of the map, not a reference, so it still holds the old entries after the assignment
    // below.
    const auto saved = project.audioFiles;
    // Both "kick" and the first numbered id belong to files in other folders, so the search has to
    // go on to 3.
    project.audioFiles = { { "kick", "/elsewhere/kick.wav" }, { "kick(2)", "/other/kick.wav" } };

    EXPECT_EQ (AudioFileNames::registerFile (juce::File ("/song/bounces/kick.wav")), "kick(3)");
    EXPECT_EQ (AudioFileNames::registerFile (juce::File ("/song/bounces/kick.wav")), "kick(3)") << "the same file keeps its id";
    // A path that is already registered gets its existing id back, even though other kick files
    // have been added since.
    EXPECT_EQ (AudioFileNames::registerFile (juce::File ("/elsewhere/kick.wav")), "kick");
    EXPECT_EQ (AudioFileNames::registerFile (juce::File ("/song/snare.wav")), "snare");
    EXPECT_EQ (project.audioFiles.at ("kick(3)"), "/song/bounces/kick.wav");
    // Two entries from the start plus kick(3) and snare; the repeated calls added none.
    EXPECT_EQ (project.audioFiles.size(), 4u);
    project.audioFiles = saved;
}

TEST (AudioFileNames, AWavIsWrittenToAFreeNameAndAnUnwritableFolderFails)
{
    // The random part gives each run a folder of its own, so files from an earlier run cannot
    // shift the counter. Nothing creates the folder here; the first write has to do it.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("wb-takes-" + juce::Uuid().toString());
    juce::AudioBuffer<float> stereo (2, 100);
    stereo.clear();
    juce::File first, second;
    ASSERT_TRUE (AudioFileNames::writeWav (stereo, 48000.0, 2, folder, "Vox_rec_00m00s000.wav", first).wasOk());
    // The same name again must not overwrite the first file; the name actually used comes back
    // through the last argument.
    ASSERT_TRUE (AudioFileNames::writeWav (stereo, 48000.0, 2, folder, "Vox_rec_00m00s000.wav", second).wasOk());
    EXPECT_EQ (second.getFileName(), "Vox_rec_00m00s000(2).wav");

    // A plain file stands where a parent folder would be needed, so the folder below it cannot be
    // created, whatever rights the user has.
    const auto inTheWay = folder.getChildFile ("in-the-way");
    ASSERT_TRUE (inTheWay.replaceWithText ("x"));
    juce::File none;
    const auto failed = AudioFileNames::writeWav (stereo, 48000.0, 2, inTheWay.getChildFile ("recordings"), "x.wav", none);
    EXPECT_TRUE (failed.failed());
    EXPECT_TRUE (failed.getErrorMessage().endsWith ("x.wav"));
    // On failure the output file stays empty, so a caller cannot mistake it for a written one.
    EXPECT_EQ (none, juce::File());
    folder.deleteRecursively();
}
