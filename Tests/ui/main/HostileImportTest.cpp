/*
 * Holds two tests that form one check split over two processes. The parent test builds file
 * contents in memory, writes each to disk, names it in two environment variables and starts this
 * same executable with a filter for the child test. The child imports that file through the
 * fixture and prints one RESULT line, which the parent compares with the expected counts and box
 * text. The variables must be set before the child starts and cleared afterwards, because the
 * child test skips itself when no file is named.
 */
#include "ImportTestSupport.h"
#include "Support/ProcessRunner.h"
#include "Support/SanitizerBuild.h"

#include "ui/main/MidiFileImport.h"

#include <cstdlib>

// Files from anyone, each imported in a child process of this test program
// under a limit on its address space: a header that claims gigabytes must be
// refused with its box before anything is allocated for it, and a dense file
// must import within bounded memory.

namespace
{
    constexpr const char* fileVariable = "WIREBANK_HOSTILE_IMPORT_FILE";
    constexpr const char* kindVariable = "WIREBANK_HOSTILE_IMPORT_KIND";

    // Writes the low bytes of value, highest first: 6 over 4 bytes gives 00 00 00 06. Bits above
    // the given width are dropped.
    void appendBigEndian (juce::MemoryOutputStream& out, juce::uint32 value, int bytes)
    {
        for (int i = bytes - 1; i >= 0; --i)
            out.writeByte ((char) ((value >> (8 * i)) & 0xff));
    }

    void appendVariable (juce::MemoryOutputStream& out, juce::uint32 value)
    {
        // Each byte takes seven bits, so 32 bits need at most five bytes. The groups are gathered
        // lowest first and written in reverse, with the top bit set on all but the last:
        // 0x0ffffff0 becomes ff ff ff 70.
        juce::uint8 bytes[5];
        int n = 0;
        bytes[n++] = (juce::uint8) (value & 0x7f);

        while ((value >>= 7) != 0)
            bytes[n++] = (juce::uint8) ((value & 0x7f) | 0x80);

        while (n > 0)
            out.writeByte ((char) bytes[--n]);
    }

    /** A format-0 file with one track of the given body; the track's length is trackLength when not 0. */
    juce::MemoryBlock smf (juce::uint16 division, const juce::MemoryBlock& body, juce::uint32 trackLength = 0)
    {
        juce::MemoryOutputStream out;
        out.write ("MThd", 4);
        appendBigEndian (out, 6, 4);
        appendBigEndian (out, 0, 2);
        appendBigEndian (out, 1, 2);
        appendBigEndian (out, division, 2);
        out.write ("MTrk", 4);
        // The 4 added bytes are the end-of-track event written after the body. A length passed in
        // replaces the true one, so the header can claim more than the file holds.
        appendBigEndian (out, trackLength != 0 ? trackLength : (juce::uint32) body.getSize() + 4, 4);
        out << body;
        out.write ("\x00\xff\x2f\x00", 4);   // end of track
        return out.getMemoryBlock();
    }

    /** numNotes note-ons and note-offs with running status, one tick apart. */
    juce::MemoryBlock denseNotes (int numEvents)
    {
        juce::MemoryOutputStream out;
        // This first event carries the status byte 90 that the later ones leave out, so each of
        // those takes 3 bytes: a million events make 4 + 999999 * 3 = 3000001 bytes. Odd steps
        // have velocity 0, which ends the note begun one step before.
        out.write ("\x00\x90\x3c\x64", 4);

        for (int i = 1; i < numEvents; ++i)
        {
            out.writeByte (1);
            out.writeByte (0x3c);
            out.writeByte ((char) (i % 2 == 0 ? 0x64 : 0x00));
        }

        return out.getMemoryBlock();
    }

    juce::MemoryBlock bytesOf (const char* text, size_t size) { return { text, size }; }

    juce::MemoryBlock withNote (const char* prefix = "", size_t prefixSize = 0)
    {
        juce::MemoryOutputStream out;
        out.write (prefix, prefixSize);
        // A prefix has to consist of whole events, since the note's delta time follows it
        // directly. The note ends after 0x60 = 96 ticks, half a second at division 96.
        out.write ("\x00\x90\x3c\x64\x60\x80\x3c\x00", 8);
        return out.getMemoryBlock();
    }

    /** A RIFF WAVE file: a format chunk (PCM) and then the given chunks. */
    juce::MemoryBlock wav (juce::uint16 channels, const juce::MemoryBlock& chunks)
    {
        juce::MemoryOutputStream body;
        body.write ("WAVEfmt ", 8);
        body.writeInt (16);
        body.writeShort (1);
        body.writeShort ((short) channels);
        body.writeInt (44100);
        // For 65535 channels the product is 5780187000, which wraps to 1485219704.
        body.writeInt ((int) (44100u * 2u * channels));   // bytes per second, wrapping as the 32-bit field does
        body.writeShort ((short) (2 * channels));
        body.writeShort (16);
        body << chunks;

        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        out.writeInt ((int) body.getDataSize());
        out << body.getMemoryBlock();
        return out.getMemoryBlock();
    }

    // The claimed size is independent of the bytes written: 0x7ffffff0 can stand before 16 zeros.
    // The RIFF size that wav puts around the chunk remains the true one.
    juce::MemoryBlock chunk (const char* id, juce::uint32 claimedSize, size_t actualBytes)
    {
        juce::MemoryOutputStream out;
        out.write (id, 4);
        out.writeInt ((int) claimedSize);

        for (size_t i = 0; i < actualBytes; ++i)
            out.writeByte (0);

        return out.getMemoryBlock();
    }

    /** An AIFF file: an optional name chunk of odd length (padded), the common chunk and the sound data. */
    juce::MemoryBlock aiff (juce::uint32 frames, juce::uint32 soundBytesClaimed, size_t soundBytes, bool oddNameChunk = false)
    {
        juce::MemoryOutputStream body;
        body.write ("AIFF", 4);

        if (oddNameChunk)
            body.write ("NAME\0\0\0\003" "abc\0", 12);

        body.write ("COMM", 4);
        // The 18 bytes are 2 for the channels, 4 for the frame count, 2 for the sample size and 10
        // for the rate.
        appendBigEndian (body, 18, 4);
        appendBigEndian (body, 2, 2);
        appendBigEndian (body, frames, 4);
        appendBigEndian (body, 16, 2);
        body.write ("\x40\x0e\xac\x44\x00\x00\x00\x00\x00\x00", 10);   // 44100 as an 80-bit float
        body.write ("SSND", 4);
        // The claimed size includes the 8 bytes of offset and block size that open this chunk,
        // zeros here. A claim of 8 + 16 leaves 16 bytes of sound, which is 4 stereo frames of 16
        // bits.
        appendBigEndian (body, soundBytesClaimed, 4);

        for (size_t i = 0; i < soundBytes; ++i)
            body.writeByte (0);

        juce::MemoryOutputStream out;
        out.write ("FORM", 4);
        appendBigEndian (out, (juce::uint32) body.getDataSize(), 4);
        out << body.getMemoryBlock();
        return out.getMemoryBlock();
    }

    /** An MP3 made by lame whose VBR header claims frames frames. */
    juce::MemoryBlock mp3ClaimingFrames (const juce::File& folder, juce::uint32 frames)
    {
        const auto wavFile = folder.getChildFile ("tone.wav");
        const auto mp3File = folder.getChildFile ("tone.mp3");

        if (! writeWavFile (wavFile, 22050))
            return {};

        const auto made = runProcess ({ "lame", "--quiet", "-V", "5", wavFile.getFullPathName(), mp3File.getFullPathName() }, 60000);

        juce::MemoryBlock bytes;

        if (made.exitCode != std::optional<int> (0) || ! mp3File.loadFileAsData (bytes))
            return {};

        auto* data = static_cast<juce::uint8*> (bytes.getData());

        // Four flag bytes follow the Xing id, and bit 0 of the last says that a frame count comes
        // next, at offset 8 with the highest byte first. 1800000 is written as 00 1b 77 40. The
        // loop bound keeps those bytes inside the block.
        for (size_t i = 0; i + 12 < bytes.getSize(); ++i)
            if (std::memcmp (data + i, "Xing", 4) == 0 && (data[i + 7] & 1) != 0)
            {
                for (int b = 0; b < 4; ++b)
                    data[i + 8 + (size_t) b] = (juce::uint8) (frames >> (8 * (3 - b)));

                return bytes;
            }

        return {};
    }

    struct HostileCase
    {
        const char* what;
        const char* fileName;
        bool midi;
        juce::MemoryBlock bytes;
        bool imports;   // otherwise refused with the import's box
    };

    class HostileImport : public ImportFixture {};
}

// The child's side: imports the file the parent named and reports what came of it.
TEST_F (HostileImport, ChildImportsTheNamedFile)
{
    const auto path = juce::SystemStats::getEnvironmentVariable (fileVariable, {});

    if (path.isEmpty())
        GTEST_SKIP() << "run by HostileImport.EachFileGivesItsBoxWithinBoundedMemory";

    const bool midi = juce::SystemStats::getEnvironmentVariable (kindVariable, {}) == "midi";
    auto& track = selectTrack (midi ? Track::MIDI : Track::AUDIO);

    if (midi)
        FileImport::importMidi (context(), juce::File (path));
    else
        FileImport::importAudio (context(), juce::File (path));

    // The parent reads from the last RESULT to the end of that line, so the report starts on a
    // fresh line and has to stay on one, with bars between the boxes.
    std::cout << "\nRESULT regions=" << track.getRegions().size() << " entries=" << Project::getInstance()->audioFiles.size()
              << " boxes=" << boxes.joinIntoString ("|") << "\n" << std::flush;
}

TEST_F (HostileImport, EachFileGivesItsBoxWithinBoundedMemory)
{
    const auto folder = home().getChildFile ("hostile");
    ASSERT_TRUE (folder.createDirectory());

    // Claims 2147483632 bytes for a track that holds 12.
    const auto fitsNoTrack = smf (96, withNote(), 0x7ffffff0);
    juce::MemoryOutputStream tempoZero;
    tempoZero.write ("\x00\xff\x51\x03\x00\x00\x00", 7);
    juce::MemoryOutputStream lateNote;
    lateNote.writeByte (0);
    lateNote.write ("\x90\x3c\x64", 3);
    // At division 1 these 268435440 ticks pass at 2 per second, far beyond the 600 s a track can
    // hold.
    appendVariable (lateNote, 0x0ffffff0);
    lateNote.write ("\x80\x3c\x00", 3);

    const auto mp3 = mp3ClaimingFrames (folder, 1800000);
    ASSERT_GT (mp3.getSize(), 0u) << "lame made no VBR file";

    // The dense files use division 0x7fff, which is 65534 ticks per second, so a million events
    // one tick apart last about 15 seconds and stay well within the track length.
    const std::vector<HostileCase> cases {
        { "truncated MIDI header", "short.mid", true, bytesOf ("MThd\0\0\0\6\0", 9), false },
        { "track chunk beyond the file", "chunk.mid", true, fitsNoTrack, false },
        { "division 0", "division.mid", true, smf (0, withNote()), false },
        { "time code with 0 ticks per frame", "smpte.mid", true, smf (0xe700, withNote()), false },
        { "tempo 0 (tempo events are not used)", "tempo.mid", true, smf (96, withNote (static_cast<const char*> (tempoZero.getData()), tempoZero.getDataSize())), true },
        { "an end beyond the track length", "late.mid", true, smf (1, lateNote.getMemoryBlock()), false },
        { "a million events", "dense.mid", true, smf (0x7fff, denseNotes (1000000)), true },
        { "more events than the import takes", "denser.mid", true, smf (0x7fff, denseNotes (MidiFileImport::maxEvents + 1)), false },
        { "truncated WAV header", "short.wav", false, bytesOf ("RIFF\x10\0\0\0WA", 10), false },
        { "WAV data chunk beyond the file", "data.wav", false, wav (2, chunk ("data", 0x7ffffff0, 16)), false },
        { "WAV of 65535 channels", "channels.wav", false, wav (65535, chunk ("data", 64, 64)), false },
        { "WAV metadata chunk claiming 4 GB", "bext.wav", false, wav (2, chunk ("bext", 0xfffffff0, 8)), false },
        { "AIFF sound data beyond the file", "data.aif", false, aiff (1000, 0x7ffffff0, 16), false },
        { "AIFF frame count beyond its sound data (read as far as the data goes)", "frames.aif", false, aiff (100000000, 8 + 16, 8 + 16), true },
        { "AIFF with a padded chunk of odd length before its data", "named.aif", false, aiff (4, 8 + 16, 8 + 16, true), true },
        { "truncated MP3", "short.mp3", false, bytesOf ("ID3\x03\0\0\0\0\0\x7f", 10), false },
        { "MP3 whose VBR header claims 1.8 million frames", "frames.mp3", false, mp3, false },
    };

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = folder.getChildFile (c.fileName);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        // The limit is 1.5 GiB of address space and applies to the child alone, so an oversized
        // allocation fails there and not in the parent.
        juce::StringArray command;

       #if ! (defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__))
        // A sanitizer reserves terabytes of shadow memory: no address limit there.
        command.addArray ({ "prlimit", "--as=1610612736", "--" });
       #endif
        command.addArray ({ self, "--gtest_filter=HostileImport.ChildImportsTheNamedFile" });

        ::setenv (fileVariable, file.getFullPathName().toRawUTF8(), 1);
        ::setenv (kindVariable, c.midi ? "midi" : "audio", 1);
        const auto result = runProcess (command, 120000 * wirebank::test::timeScale);
        ::unsetenv (fileVariable);
        ::unsetenv (kindVariable);

        // A child that crashes or fails a check of its own does not exit with 0, so the test stops
        // here and shows the end of its output instead of comparing a report.
        ASSERT_EQ (result.exitCode, std::optional<int> (0)) << result.output.getLastCharacters (2000);
        const auto report = result.output.fromLastOccurrenceOf ("RESULT ", false, false).upToFirstOccurrenceOf ("\n", false, false);

        const juce::String box = c.midi ? "Import Error: Failed to read MIDI file: " : "Import Error: Failed to read audio file: ";
        // A MIDI import makes a region but no audio file entry, an audio import makes one of each,
        // and a refusal leaves both counts at 0 with exactly one box.
        const juce::String expected = c.imports ? juce::String (c.midi ? "regions=1 entries=0 boxes=" : "regions=1 entries=1 boxes=")
                                                : "regions=0 entries=0 boxes=" + box + c.fileName;
        EXPECT_EQ (report, expected);
    }
}
