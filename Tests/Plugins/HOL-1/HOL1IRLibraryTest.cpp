/*
 * Renders rooms through the IR library and checks length, peak level, decay and repeatability,
 * then does the same kind of check on user files read from a temporary home. Factory rooms hold
 * indices 0 to 11, so the first user file is index 12, a number several tests rely on. Size and
 * decay are normalised values that the library turns into stretch factors. The sample rate is a
 * plain field that tests set before they rescan or render.
 */
#include "IRLibrary.h"

#include "Support/ImpulseMeasures.h"
#include "Support/TemporaryHome.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

// HOL-1's rooms, rendered and measured; the user's own IR files.
using namespace wirebank::test;

namespace
{
    const double roomSampleRates[] { 44100.0, 48000.0, 96000.0 };

    // Copies one channel into a vector, so that whole channels can be compared with == and walked
    // with standard algorithms.
    std::vector<float> channelOf (const juce::AudioBuffer<float>& buffer, int channel)
    {
        return { buffer.getReadPointer (channel), buffer.getReadPointer (channel) + buffer.getNumSamples() };
    }

    // Looks the room up by name and renders it. The library's description goes to a local first,
    // so callers who don't need it can leave the pointer null.
    juce::AudioBuffer<float> render (IRLibrary& library, const juce::String& name, float size, float decay, juce::String* description = nullptr)
    {
        juce::String text;
        auto ir = library.renderIR (library.indexOf (name), size, decay, text);
        if (description != nullptr)
            *description = text;
        return ir;
    }

    /** A WAV file of the given channels at a rate; returns false when it could not be written. */
    bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
    {
        // A JUCE file stream opens an existing file at its end, so old content has to go first or
        // the new WAV would be appended to it.
        file.deleteFile();
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
        if (stream == nullptr)
            return false;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), 24, {}, 0));
        if (writer == nullptr)
            return false;
        // The writer now owns the stream; keeping it here too would delete it twice.
        stream.release();
        return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    // Silence with one sample set per channel: 0.5 in the first and 0.25 in the others, so that
    // channels can be told apart.
    juce::AudioBuffer<float> impulseAt (int channels, int length, int position)
    {
        juce::AudioBuffer<float> audio (channels, length);
        audio.clear();
        for (int channel = 0; channel < channels; ++channel)
            audio.setSample (channel, position, channel == 0 ? 0.5f : 0.25f);
        return audio;
    }
}

TEST (HOL1IRLibrary, ListsTwelveFactoryRoomsInOrder)
{
    IRLibrary library;
    ASSERT_EQ (library.entries.size(), 12u);
    EXPECT_EQ (library.entries[0].name, "Grand Cathedral");
    EXPECT_EQ (library.entries[2].name, "Concert Hall");
    EXPECT_EQ (library.entries[11].name, "Infinite Bloom");
    EXPECT_DOUBLE_EQ (library.sampleRate, 48000.0);
    for (const auto& entry : library.entries)
        EXPECT_TRUE (entry.isFactory);
}

TEST (HOL1IRLibrary, ConcertHallPlacesItsEarlyReflectionsWhereTheRecipeSays)
{
    // At 48 kHz the reflections fall within the first 8640 samples.
    struct Expected { int leftPosition, leftSign, rightPosition, rightSign; };
    // In the order they are generated, not in order of time. Left and right lie 1 to 15 samples
    // apart, at most about 0.3 ms. Exact positions can be expected only because the generator
    // gives the same numbers on every run.
    const Expected expected[] { { 7868, -1, 7866, 1 }, { 5940, -1, 5927, 1 }, { 5896, -1, 5897, -1 }, { 1461, -1, 1476, 1 } };
    // Index 2 is Concert Hall; the room is given as four seconds long, 192000 samples.
    const auto reflections = IRLibrary::earlyReflections (2, 48000.0, 48000 * 4);
    ASSERT_EQ (reflections.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (reflections[i].leftPosition, expected[i].leftPosition) << i;
        EXPECT_EQ (reflections[i].rightPosition, expected[i].rightPosition) << i;
        EXPECT_EQ (reflections[i].leftGain > 0.0f ? 1 : -1, expected[i].leftSign) << i;
        EXPECT_EQ (reflections[i].rightGain > 0.0f ? 1 : -1, expected[i].rightSign) << i;
    }
    // The first is the loudest: 0.6 x (0.6 .. 1).
    EXPECT_GE (std::abs (reflections[0].leftGain), 0.36f);
    EXPECT_LE (std::abs (reflections[0].leftGain), 0.6f);
}

TEST (HOL1IRLibrary, RendersTheSameRoomEveryTimeAndTheChannelsDiffer)
{
    IRLibrary library;
    // Two separate renders must match sample for sample, so no state may carry over from the first
    // to the second.
    const auto first = render (library, "Drum Room", 0.4f, 0.6f);
    const auto second = render (library, "Drum Room", 0.4f, 0.6f);
    ASSERT_EQ (first.getNumSamples(), second.getNumSamples());
    EXPECT_EQ (channelOf (first, 0), channelOf (second, 0));
    EXPECT_EQ (channelOf (first, 1), channelOf (second, 1));
    EXPECT_NE (channelOf (first, 0), channelOf (first, 1));

    EXPECT_EQ (first.getSample (0, 0), 0.0f);
    EXPECT_EQ (first.getSample (1, 0), 0.0f);
    // The peak is taken over both channels: the louder one reaches 0.85 and the other may stay
    // below it.
    EXPECT_FLOAT_EQ (juce::jmax (first.getMagnitude (0, 0, first.getNumSamples()), first.getMagnitude (1, 0, first.getNumSamples())), 0.85f);
}

TEST (HOL1IRLibrary, SizeSetsTheLengthAndTheDescriptionSaysIt)
{
    struct Case { const char* name; float size; double seconds; const char* shown; };
    // Seconds are the room's base length times size x 1.8 + 0.4. Concert Hall, base 3.2 s, at 0.5:
    // 1.3 x 3.2 = 4.16. Drum Room, base 0.9 s, at 0: 0.4 x 0.9 = 0.36.
    const Case cases[] {
        { "Concert Hall", 0.5f, 4.16, "4.16" },
        { "Infinite Bloom", 1.0f, 22.0, "22.00" },   // 2.2 x 12 s, capped
        { "Drum Room", 0.0f, 0.36, "0.36" },
        { "Grand Cathedral", 0.0f, 3.4, "3.40" },
    };
    IRLibrary library;
    library.sampleRate = 44100.0;
    for (const auto& testCase : cases)
    {
        juce::String description;
        const auto ir = render (library, testCase.name, testCase.size, 0.5f, &description);
        EXPECT_EQ (ir.getNumChannels(), 2);
        // Allows two samples for rounding between the float length and the whole sample count.
        EXPECT_NEAR (ir.getNumSamples(), 44100.0 * testCase.seconds, 2.0) << testCase.name;
        EXPECT_EQ (description, juce::String (testCase.name) + juce::String::fromUTF8 ("  \xc2\xb7  ") + testCase.shown
                                    + juce::String::fromUTF8 (" s  \xc2\xb7  2 ch"));
    }

    // An index past the end renders the first room.
    juce::String description;
    EXPECT_TRUE (library.renderIR (99, 0.5f, 0.5f, description).getNumSamples() > 0);
    EXPECT_TRUE (description.startsWith ("Grand Cathedral"));
}

TEST (HOL1IRLibrary, DecayTimeFollowsSizeAndDecayAtEveryRate)
{
    // T = decay' x 0.95 x length. The noise bands fall 60 dB in about T; the
    // room's resonant modes, which carry most of the late energy, in 1.4 to 2.8 T.
    struct Case { float size, decay; };
    const Case cases[] { { 0.2f, 0.5f }, { 0.5f, 0.5f }, { 0.8f, 0.5f }, { 0.5f, 0.1f }, { 0.0f, 0.0f } };
    for (const auto rate : roomSampleRates)
    {
        IRLibrary library;
        library.sampleRate = rate;
        for (const auto& testCase : cases)
        {
            // Repeats the library's own mapping for Concert Hall. Size 0.5 and decay 0.5 give a
            // length of 4.16 s and T = 1.25 x 0.95 x 4.16 = 4.94 s, so the measured time may lie
            // between 4.94 and about 13.8 s.
            const auto length = juce::jlimit (0.4f, 2.2f, testCase.size * 1.8f + 0.4f) * 3.2f;
            const auto decayTime = juce::jlimit (0.5f, 2.0f, testCase.decay * 1.5f + 0.5f) * 0.95f * length;
            const auto measured = measuredRt60 (channelOf (render (library, "Concert Hall", testCase.size, testCase.decay), 0), rate);
            EXPECT_GE (measured, 1.0 * decayTime) << "size " << testCase.size << ", decay " << testCase.decay << " at " << rate;
            EXPECT_LE (measured, 2.8 * decayTime) << "size " << testCase.size << ", decay " << testCase.decay << " at " << rate;
        }

        // More decay leaves more of the energy in the second half of the room.
        double previousLateShare = 0.0;
        for (const auto decay : { 0.0f, 0.3f, 0.6f, 1.0f })
        {
            const auto ir = channelOf (render (library, "Concert Hall", 0.5f, decay), 0);
            double early = 0.0, late = 0.0;
            for (size_t i = 0; i < ir.size(); ++i)
                (i < ir.size() / 2 ? early : late) += (double) ir[i] * ir[i];
            // A ratio, so scaling each render to the same peak does not affect it. Starting the
            // previous share at 0 means the first decay setting only needs some late energy.
            const auto lateShare = late / (early + late);
            EXPECT_GT (lateShare, previousLateShare) << "decay " << decay << " at " << rate;
            previousLateShare = lateShare;
        }
    }
}

TEST (HOL1IRLibrary, AMissingUserFileBecomesAnImpulse)
{
    ScopedTemporaryHome home;
    IRLibrary library;
    // Pushed by hand because a rescan would not list a file that does not exist. It becomes entry
    // 12.
    library.entries.push_back ({ "[User] gone", false, 0, home.getHome().getChildFile ("gone.wav"), 3.0f });

    juce::String description;
    // 0.3333 x 1.8 + 0.4 and 0.3333 x 1.5 + 0.5 both come to about 0.9999, close enough to 1 to
    // count as unchanged.
    const auto ir = library.renderIR (12, 0.3333f, 0.3333f, description);   // size' and decay' 1: no stretch, no envelope
    ASSERT_EQ (ir.getNumSamples(), 64);
    EXPECT_FLOAT_EQ (ir.getSample (0, 0), 0.85f);
    EXPECT_FLOAT_EQ (ir.getSample (1, 0), 0.85f);
    EXPECT_EQ (ir.getMagnitude (0, 1, 63), 0.0f);
    EXPECT_TRUE (description.startsWith ("[User] gone"));

    // 1.3 x 64 = 83.2, cut to whole samples.
    const auto stretchedImpulse = library.renderIR (12, 0.5f, 0.5f, description);
    EXPECT_EQ (stretchedImpulse.getNumSamples(), 83) << "1.3 x 64";
}

TEST (HOL1IRLibrary, AUserFileAtAnotherRateIsResampled)
{
    ScopedTemporaryHome home;
    const auto folder = home.getHome().getChildFile (".config/HOL-1/IRs");
    ASSERT_TRUE (folder.createDirectory());
    // One second of mono with its impulse at 0.1 s. The upper-case extension checks that the scan
    // ignores letter case.
    ASSERT_TRUE (writeWav (folder.getChildFile ("Spring.WAV"), impulseAt (1, 44100, 4410), 44100.0));

    IRLibrary library;
    library.sampleRate = 48000.0;
    library.rescanUserIRs();
    ASSERT_EQ (library.entries.size(), 13u);
    EXPECT_EQ (library.entries[12].name, "[User] Spring");

    juce::String description;
    const auto ir = library.renderIR (12, 0.3333f, 0.3333f, description);
    // 44100 samples at 44.1 kHz become 48000 at 48 kHz: the duration stays one second.
    EXPECT_EQ (ir.getNumSamples(), 48000);
    const auto left = channelOf (ir, 0);
    const auto peak = std::max_element (left.begin(), left.end()) - left.begin();
    EXPECT_NEAR ((double) peak, 4800.0, 3.0) << "0.1 s stays 0.1 s (the four-point interpolator lags by two)";
    EXPECT_NEAR (ir.getSample (1, (int) peak), 0.85f, 0.01f) << "a mono file feeds both channels";
    EXPECT_TRUE (description.startsWith ("[User] Spring"));
}

TEST (HOL1IRLibrary, ReadsNoMoreThanTwentyTwoSecondsOfAFile)
{
    ScopedTemporaryHome home;
    const auto folder = home.getHome().getChildFile (".config/HOL-1/IRs");
    ASSERT_TRUE (folder.createDirectory());
    // Thirty seconds at 8 kHz keeps the file small. The library runs at the same rate, so the cap
    // shows as 8000 x 22 = 176000 samples without resampling.
    ASSERT_TRUE (writeWav (folder.getChildFile ("long.wav"), impulseAt (2, 8000 * 30, 10), 8000.0));

    IRLibrary library;
    library.sampleRate = 8000.0;
    library.rescanUserIRs();
    juce::String description;
    const auto ir = library.renderIR (12, 0.3333f, 0.3333f, description);
    EXPECT_EQ (ir.getNumSamples(), 8000 * 22);
}

TEST (HOL1IRLibrary, ListsUserFilesOfAnyLetterCaseInPathOrder)
{
    ScopedTemporaryHome home;
    IRLibrary library;
    library.rescanUserIRs();
    EXPECT_EQ (library.entries.size(), 12u);
    EXPECT_FALSE (home.getHome().getChildFile (".config/HOL-1").exists()) << "listing creates no folder";

    // Asking for the folder creates it, unlike the rescan above.
    const auto folder = library.getUserIRFolder();
    ASSERT_TRUE (folder.isDirectory());
    // The content is not audio: listing goes by extension and does not need a readable file.
    for (const auto* name : { "b.FLAC", "A.aif", "c.aiff", "notes.txt", "D.Wav" })
        folder.getChildFile (name).replaceWithText ("x");
    // A folder with an audio extension must not be listed.
    folder.getChildFile ("sub.wav").createDirectory();

    library.rescanUserIRs();
    library.rescanUserIRs();   // a rescan replaces the user part, it does not add to it
    juce::StringArray names;
    for (size_t i = 12; i < library.entries.size(); ++i)
        names.add (library.entries[i].name);
    // Letter case does not affect the order; plain byte order would put "D" ahead of "b". The text
    // file and the folder are left out.
    EXPECT_EQ (names, juce::StringArray ({ "[User] A", "[User] b", "[User] c", "[User] D" }));
}
