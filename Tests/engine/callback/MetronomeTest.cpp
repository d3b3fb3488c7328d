/*
 * Renders clicks into plain vectors and judges their timing, pitch, level and length from the
 * samples alone. render() asks a metronome for consecutive blocks, as playback would, and
 * measure() reads one click out of the result. The tempo arrives over a bus topic that outlives a
 * single test, so the fixture publishes 120 both before and after each one.
 */
#include "engine/Metronome.h"
#include "project/Project.h"
#include "scripting/FastBus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 44100.0;

/** Renders frames samples from startPosition in blocks of blockLength. */
std::vector<float> render (Metronome& metronome, long startPosition, int frames, int blockLength)
{
    std::vector<float> signal;
    juce::AudioBuffer<float> block;

    for (int done = 0; done < frames; done += blockLength)
    {
        // The last block may be shorter: 110250 frames in blocks of 128 end with one of 42.
        const int length = std::min (blockLength, frames - done);
        metronome.generateBlock (block, startPosition + done, length);
        EXPECT_EQ (block.getNumChannels(), 2);

        for (int i = 0; i < length; ++i)
        {
            EXPECT_EQ (block.getSample (0, i), block.getSample (1, i));
            signal.push_back (block.getSample (0, i));
        }
    }

    return signal;
}

struct Burst
{
    double frequency = 0.0;
    float peak = 0.0f;
    int soundingFrames = 0;  // up to the last non-zero sample
};

/** Frequency from the rising zero crossings, peak and length of a click
    that starts at offset within signal. */
Burst measure (const std::vector<float>& signal, size_t offset, size_t length)
{
    Burst burst;
    int crossings = 0;

    for (size_t i = offset; i < offset + length && i < signal.size(); ++i)
    {
        burst.peak = std::max (burst.peak, std::abs (signal[i]));

        if (signal[i] != 0.0f)
            burst.soundingFrames = (int) (i - offset) + 1;

        // One rising crossing is one cycle. The test on i keeps the read of the previous sample
        // inside the window.
        if (i > offset && signal[i - 1] < 0.0f && signal[i] >= 0.0f)
            ++crossings;
    }

    // Divides by the sounding time, not the window, since the silence after a click has no
    // crossings. The first cycle starts from silence and is not counted, so 800 Hz over 0.1 s may
    // give 79 crossings and 790 Hz, which the tolerance of 12 allows.
    burst.frequency = crossings / ((double) burst.soundingFrames / rate);
    return burst;
}

class MetronomeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Project::getInstance()->tempo = 120.0f;
        FastBus::publish<float> ("tempo", 120.0f);
    }

    void TearDown() override { FastBus::publish<float> ("tempo", 120.0f); }
};
}

TEST_F (MetronomeTest, AccentsTheFirstBeatOfFourAndClicksOnTheOthers)
{
    Metronome metronome (rate, 128);
    // 44100 * 60 / 120 = 22050 frames.
    ASSERT_EQ (metronome.getSamplesPerBeat(), 22050);

    const auto signal = render (metronome, 0, 5 * 22050, 128);

    struct Expected { int beat; double frequency; float level; };
    const Expected beats[] = { { 0, 800.0, 0.4f }, { 1, 1000.0, 0.3f }, { 2, 1000.0, 0.3f },
                               { 3, 1000.0, 0.3f }, { 4, 800.0, 0.4f } };

    for (const auto& expected : beats)
    {
        SCOPED_TRACE ("beat " + std::to_string (expected.beat));
        const auto burst = measure (signal, (size_t) expected.beat * 22050, 22050);
        EXPECT_NEAR (burst.frequency, expected.frequency, 12.0);
        EXPECT_NEAR (burst.peak, expected.level, 0.002f);
        EXPECT_NEAR (burst.soundingFrames, Metronome::clickLength, 2);
    }
}

TEST_F (MetronomeTest, StartsTheClickAtTheBeatInsideABlock)
{
    Metronome metronome (rate, 128);
    juce::AudioBuffer<float> block;
    // The beat at 22050 falls on frame 50. That frame is silent too, as the sine starts from 0, so
    // sound begins at 51.
    metronome.generateBlock (block, 22000);

    ASSERT_EQ (block.getNumSamples(), 128);

    for (int i = 0; i <= 50; ++i)
        EXPECT_EQ (block.getSample (0, i), 0.0f) << "frame " << i;

    EXPECT_GT (block.getMagnitude (0, 51, 77), 0.1f);
}

TEST_F (MetronomeTest, AClickCarriesOnAcrossBlockBoundaries)
{
    Metronome whole (rate, 128), pieces (rate, 128);
    const auto inOneBlock = render (whole, 22000, 4600, 4600);
    const auto inSmallBlocks = render (pieces, 22000, 4600, 37);

    ASSERT_EQ (inOneBlock.size(), inSmallBlocks.size());

    // Compared exactly: cutting a click into blocks of 37 must not change a single sample.
    for (size_t i = 0; i < inOneBlock.size(); ++i)
        ASSERT_EQ (inOneBlock[i], inSmallBlocks[i]) << "frame " << i;

    EXPECT_NEAR (measure (inSmallBlocks, 50, 4550).soundingFrames, Metronome::clickLength, 2);
}

TEST_F (MetronomeTest, KeepsItsPitchAtAnotherDeviceRate)
{
    Metronome metronome (rate, 128);
    metronome.prepare (48000.0, 256);
    EXPECT_EQ (metronome.getSamplesPerBeat(), 24000);
    EXPECT_EQ (metronome.getBlockSize(), 256);

    juce::AudioBuffer<float> block;
    metronome.generateBlock (block, 0);
    EXPECT_EQ (block.getNumSamples(), 256);

    // Frame 24000 is the second beat, so this is the 1000 Hz click.
    const auto signal = render (metronome, 24000, 4800, 256);
    int crossings = 0;

    for (size_t i = 1; i < signal.size(); ++i)
        if (signal[i - 1] < 0.0f && signal[i] >= 0.0f)
            ++crossings;

    // The click keeps its length in frames and so is shorter in time at 48 kHz, about 0.092 s.
    EXPECT_NEAR (crossings / (4410.0 / 48000.0), 1000.0, 12.0);
}

TEST_F (MetronomeTest, FollowsTheTempoTopic)
{
    Metronome metronome (rate, 128);
    FastBus::publish<float> ("tempo", 100.0f);
    // 44100 * 60 / 100 = 26460 frames.
    EXPECT_EQ (metronome.getSamplesPerBeat(), 26460);

    // Starts 10 frames early, which puts the beat at index 10.
    const auto signal = render (metronome, 26460 - 10, 20, 20);
    EXPECT_EQ (signal[10], 0.0f);  // sin (0) at the beat itself
    EXPECT_GT (std::abs (signal[11]), 0.0f);
    EXPECT_EQ (*std::max_element (signal.begin(), signal.begin() + 10), 0.0f);
}

TEST_F (MetronomeTest, NeverCallsADeletedMetronome)
{
    {
        Metronome gone (rate, 128);
    }

    Metronome metronome (rate, 128);
    FastBus::publish<float> ("tempo", 90.0f);  // would call into the deleted one if it still listened
    EXPECT_EQ (metronome.getSamplesPerBeat(), 29400);
}

TEST_F (MetronomeTest, RendersNoNewClickWithoutAValidBeat)
{
    struct Case { const char* name; float tempo; long start; };
    // The negative start covers frame -22050, 64 frames into the block, where a beat would fall if
    // positions below 0 counted.
    const Case cases[] = { { "negative start", 120.0f, -22050 - 64 }, { "tempo 0", 0.0f, 0 }, { "negative tempo", -10.0f, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Metronome metronome (rate, 128);
        metronome.setTempo (c.tempo);
        const auto signal = render (metronome, c.start, 128, 128);
        EXPECT_EQ (*std::max_element (signal.begin(), signal.end()), 0.0f);
        // -1 means that no click is sounding.
        EXPECT_EQ (metronome.getClickPosition(), -1);
    }
}

TEST_F (MetronomeTest, ResetSilencesASoundingClick)
{
    Metronome metronome (rate, 128);
    // Rendered only to leave a click half played; the next block would carry it on.
    render (metronome, 0, 128, 128);
    ASSERT_GT (metronome.getClickPosition(), 0);

    metronome.reset();
    const auto signal = render (metronome, 128, 128, 128);
    EXPECT_EQ (*std::max_element (signal.begin(), signal.end()), 0.0f);
    EXPECT_EQ (metronome.getCurrentBeat(), 0);
}
