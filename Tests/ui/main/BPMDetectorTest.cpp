/*
 * Feeds click tracks of known tempo to the BPM detector and compares its answers with tempos
 * computed from frame positions. The clicks come from buffers filled in code or from WAV files
 * written by sox, so the last test needs that program installed. Peaks are located only to a frame
 * of 512 samples, so quantisedTempo applies the same rounding and serves as the closer reference
 * than the nominal tempo.
 */
#include "Support/ProcessRunner.h"

#include "ui/main/BPMDetector.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
    constexpr double clickRate = 44100.0;
    constexpr int frame = BPMDetector::frameLength;

    /** Silence with a short full-scale burst at each of the given sample positions. */
    juce::AudioBuffer<float> clicksAt (const std::vector<int>& positions, int numSamples, int numChannels = 1)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        buffer.clear();

        // A burst is cut off at the end of the buffer, and a position past the end writes nothing:
        // frame 96 starts at sample 49152, outside a buffer of 44100.
        for (int channel = 0; channel < numChannels; ++channel)
            for (const auto position : positions)
                for (int i = 0; i < 64 && position + i < numSamples; ++i)
                    buffer.setSample (channel, position + i, (i % 2 == 0) ? 1.0f : -1.0f);

        return buffer;
    }

    /** The tempo that frame-quantised peaks give: peaks peaks, the first and the last frame apart. */
    float quantisedTempo (int peaks, int firstFrame, int lastFrame)
    {
        // There is one gap fewer than peaks, and the peaks in between cancel out of the mean.
        // Three peaks from frame 10 to frame 100 give 90 * 512 / 44100 / 2 = 0.522 s, or 114.84
        // beats per minute. Needs at least two peaks, in different frames, to avoid a division by
        // zero.
        const float interval = (float) ((lastFrame - firstFrame) * frame) / (float) clickRate / (float) (peaks - 1);
        return juce::jlimit (60.0f, 180.0f, 60.0f / interval);
    }

    juce::AudioBuffer<float> readWav (const juce::File& file)
    {
        // The format takes over the released stream, and the true makes it delete the stream if no
        // reader can be made. The caller then gets a buffer without channels, which its channel
        // check catches.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

        if (reader == nullptr)
            return {};

        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }
}

TEST (BPMDetector, TooLittleAudioOrNoPeaksGivesZero)
{
    // The fixed seed gives the same noise on each run, within 0.01 of zero and so far below the
    // burst of 1.0.
    juce::Random random (7);
    juce::AudioBuffer<float> steadyNoise (1, 44100);

    for (int i = 0; i < steadyNoise.getNumSamples(); ++i)
        steadyNoise.setSample (0, i, random.nextFloat() * 0.02f - 0.01f);

    // Steady sound with one loud burst: one peak is no tempo.
    auto oneBurst = steadyNoise;
    for (int i = 0; i < 64; ++i)
        oneBurst.setSample (0, 10 * frame + i, 1.0f);

    juce::AudioBuffer<float> silence (2, 44100);
    silence.clear();

    const struct { const char* what; juce::AudioBuffer<float> audio; double sampleRate; } cases[] = {
        { "512 samples", clicksAt ({ 0 }, 512), clickRate },
        { "two frames (1536 samples)", clicksAt ({ 600 }, 1536), clickRate },
        { "silence", silence, clickRate },
        { "no channels", juce::AudioBuffer<float> (0, 44100), clickRate },
        { "one burst in steady sound", oneBurst, clickRate },
        { "no sample clickRate", clicksAt ({ 10 * frame, 53 * frame, 96 * frame }, 44100), 0.0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (BPMDetector::detectBPM (c.audio, c.sampleRate), 0.0f) << c.what;
}

TEST (BPMDetector, PeaksFortyThreeFramesApartGiveTheirTempoAndOutsidersAreClamped)
{
    // 43 frames = 22016 samples: 120.185 beats per minute at 44.1 kHz.
    const auto every43 = clicksAt ({ 10 * frame, 53 * frame, 96 * frame, 139 * frame }, 160 * frame, 2);
    EXPECT_NEAR (BPMDetector::detectBPM (every43, clickRate), 120.185f, 0.001f);

    // About two seconds apart is 30, about a quarter second apart is 240.
    EXPECT_EQ (BPMDetector::detectBPM (clicksAt ({ 10 * frame, 182 * frame, 354 * frame }, 400 * frame), clickRate), 60.0f);

    std::vector<int> quick;
    for (int k = 0; k < 12; ++k)
        quick.push_back ((5 + k * 21) * frame);
    EXPECT_EQ (BPMDetector::detectBPM (clicksAt (quick, 270 * frame), clickRate), 180.0f);

    // Weak peaks count like strong ones: the mean interval, not the strongest.
    auto uneven = clicksAt ({ 10 * frame, 50 * frame, 100 * frame }, 120 * frame);
    // Weakens only the middle burst. Its gaps of 40 and 50 frames average 45, which gives 114.84;
    // skipping it would leave one gap of 90 frames, or 57.4, raised to the lower limit of 60.
    uneven.applyGain (0, 50 * frame, frame, 0.6f);
    EXPECT_FLOAT_EQ (BPMDetector::detectBPM (uneven, clickRate), quantisedTempo (3, 10, 100));
}

// Click tracks made by sox at tempos across the range, mono and stereo: the
// answer is the mean interval of the peaks on the 512-sample frame grid.
TEST (BPMDetector, SoxClickTracksGiveTheFrameQuantisedTempo)
{
    const juce::TemporaryFile folderFile;
    const auto folder = folderFile.getFile();
    ASSERT_TRUE (folder.createDirectory());

    for (const int channels : { 1, 2 })
    {
        for (const double bpm : { 60.0, 75.0, 97.0, 120.0, 133.0, 150.0, 174.0, 180.0 })
        {
            const int period = (int) std::lround (60.0 / bpm * clickRate);
            // The first burst covers samples 1000 to 1063 and so crosses the frame border at 1024.
            // The padding after a burst, period - 64 - 1000, stays positive even at 180 bpm, where
            // the period is 14700.
            constexpr int lead = 1000, click = 64, clicks = 16;
            const auto file = folder.getChildFile ("click-" + juce::String (channels) + "-" + juce::String (bpm) + ".wav");

            // One period (silence, a short sine burst, silence) repeated.
            const auto result = runProcess ({ "sox", "-r", "44100", "-c", juce::String (channels), "-n", "-b", "16",
                                              file.getFullPathName(), "synth", juce::String (click) + "s", "sine", "2000",
                                              "pad", juce::String (lead) + "s", juce::String (period - click - lead) + "s",
                                              "repeat", juce::String (clicks - 1) },
                                            30000);
            ASSERT_EQ (result.exitCode, std::optional<int> (0)) << result.output;

            const auto audio = readWav (file);
            ASSERT_EQ (audio.getNumChannels(), channels);
            ASSERT_EQ (audio.getNumSamples(), clicks * period);

            // A burst that straddles two frames peaks in either of them.
            const auto framesOf = [&] (int k) {
                // Takes the frames of the burst's first and last sample. Burst 0 gives 1 and 2; a
                // burst inside one frame gives a single entry, since the set drops the duplicate.
                const int start = lead + k * period;
                return std::set<int> { start / frame, (start + click - 1) / frame };
            };

            const auto detected = BPMDetector::detectBPM (audio, clickRate);
            bool matches = false;
            juce::String expected;

            // With up to two frames at either end there are at most four acceptable tempos, and
            // matching one is enough.
            for (const int first : framesOf (0))
                for (const int last : framesOf (clicks - 1))
                {
                    const auto tempo = quantisedTempo (clicks, first, last);
                    expected << tempo << " ";
                    matches = matches || std::abs (detected - tempo) <= tempo * 1.0e-5f;
                }

            EXPECT_TRUE (matches) << bpm << " bpm, " << channels << " channel(s): got " << detected
                                  << ", frame-grid answers " << expected;
            // An interval error changes the tempo by about bpm * bpm / 60 per second, and two
            // frames of error spread over 15 gaps. At 120 bpm this allows 0.37, plus the fixed
            // 0.01.
            EXPECT_NEAR (detected, bpm, 2.0 * bpm * bpm * frame / clickRate / 60.0 / (clicks - 1) + 0.01) << "near the nominal tempo";
        }
    }
}
