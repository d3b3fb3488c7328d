#include "Support/TemporaryHome.h"

#include "project/AudioRegion.h"
#include "project/AudioUtils.h"
#include "project/Project.h"
#include "project/Session.h"
#include "project/Track.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
constexpr double rate = 44100.0;

juce::AudioBuffer<float> sine (double frequency, int length, int channels = 1)
{
    juce::AudioBuffer<float> buffer (channels, length);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate)));

    return buffer;
}

/** The strongest frequency of 16384 frames from the middle of channel 0, by FFT with parabolic interpolation. */
double dominantFrequency (const juce::AudioBuffer<float>& buffer)
{
    constexpr int order = 14, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> data (2 * size, 0.0f);
    const int start = juce::jmax (0, buffer.getNumSamples() / 2 - size / 2);

    for (int i = 0; i < size && start + i < buffer.getNumSamples(); ++i)
    {
        const float window = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) (size - 1));
        data[(size_t) i] = buffer.getSample (0, start + i) * window;
    }

    fft.performFrequencyOnlyForwardTransform (data.data());
    int peak = 1;

    for (int bin = 1; bin < size / 2 - 1; ++bin)
        if (data[(size_t) bin] > data[(size_t) peak])
            peak = bin;

    const double a = data[(size_t) peak - 1], b = data[(size_t) peak], c = data[(size_t) peak + 1];
    const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    return (peak + offset) * rate / size;
}

int loudestFrame (const juce::AudioBuffer<float>& buffer)
{
    int best = 0;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (0, i)) > std::abs (buffer.getSample (0, best)))
            best = i;

    return best;
}

/** The RMS level of channel 0 over [start, start + length). */
float level (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    return buffer.getRMSLevel (0, start, length);
}
} // namespace

TEST (RubberbandProcess, RatiosOfOneGiveAnExactCopy)
{
    const auto input = sine (440.0, 1000, 2);
    const auto output = AudioUtils::rubberbandProcess (input, 1.0, 1.0, rate);
    ASSERT_NE (output, nullptr);
    ASSERT_EQ (output->getNumSamples(), 1000);

    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (output->getSample (1, i), input.getSample (1, i));
}

struct StretchLengthCase { int inLength; double timeRatio; double pitchRatio; int outLength; };

class StretchLength : public ::testing::TestWithParam<StretchLengthCase> {};

TEST_P (StretchLength, IsTheInputTimesTheTimeRatioExactly)
{
    const auto& c = GetParam();
    const auto output = AudioUtils::rubberbandProcess (sine (440.0, c.inLength, 2), c.timeRatio, c.pitchRatio, rate);
    ASSERT_NE (output, nullptr);
    EXPECT_EQ (output->getNumSamples(), c.outLength);
    EXPECT_EQ (output->getNumChannels(), 2);
}

INSTANTIATE_TEST_SUITE_P (Ratios, StretchLength, ::testing::Values (
    StretchLengthCase { 1000, 2.0, 1.0, 2000 }, StretchLengthCase { 1000, 0.5, 1.0, 500 }, StretchLengthCase { 44100, 1.0, 1.5, 44100 },
    StretchLengthCase { 44101, 1.2, 1.0, 52921 }));

TEST (RubberbandProcess, RefusesRatiosRatesAndInputsItCannotProcess)
{
    const auto input = sine (440.0, 100);
    EXPECT_EQ (AudioUtils::rubberbandProcess (input, 1.0, 0.0, rate), nullptr);
    EXPECT_EQ (AudioUtils::rubberbandProcess (input, -1.0, 1.0, rate), nullptr);
    EXPECT_EQ (AudioUtils::rubberbandProcess (input, 1.2, 1.0, 0.0), nullptr);
    EXPECT_EQ (AudioUtils::rubberbandProcess (juce::AudioBuffer<float> (1, 0), 1.2, 1.0, rate), nullptr);
    EXPECT_EQ (AudioUtils::rubberbandProcess (input, 0.001, 1.0, rate), nullptr);   // shorter than a frame
}

TEST (RubberbandProcess, AStretchKeepsThePitchAndAPitchShiftMovesIt)
{
    const auto input = sine (440.0, 3 * (int) rate);

    const auto stretched = AudioUtils::rubberbandProcess (input, 1.2, 1.0, rate);
    ASSERT_NE (stretched, nullptr);
    EXPECT_NEAR (dominantFrequency (*stretched), 440.0, 2.0);

    const auto fifthUp = AudioUtils::rubberbandProcess (input, 1.0, std::pow (2.0, 7.0 / 12.0), rate);
    ASSERT_NE (fifthUp, nullptr);
    EXPECT_NEAR (dominantFrequency (*fifthUp), 440.0 * std::pow (2.0, 7.0 / 12.0), 3.0);
}

TEST (RubberbandProcess, AClickLandsWhereTheRatioPutsIt)
{
    juce::AudioBuffer<float> input (1, 2 * (int) rate);
    input.clear();

    for (int i = 0; i < 64; ++i)   // a short burst half a second in
        input.setSample (0, 22050 + i, (float) std::sin (juce::MathConstants<double>::twoPi * 2000.0 * i / rate));

    const auto output = AudioUtils::rubberbandProcess (input, 1.2, 1.0, rate);
    ASSERT_NE (output, nullptr);
    EXPECT_NEAR (loudestFrame (*output), 22050 * 1.2 + 38, 0.01 * rate);   // within 10 ms
}

// The stretcher holds back the last stretch of its output until the final
// input is processed: a stretch that stops retrieving early ends in silence.
struct StretchTailCase { int channels; double timeRatio; };

class StretchTail : public ::testing::TestWithParam<StretchTailCase> {};

TEST_P (StretchTail, TheToneLastsToTheLastFrame)
{
    const auto& c = GetParam();
    const auto output = AudioUtils::rubberbandProcess (sine (440.0, 88200, c.channels), c.timeRatio, 1.0, rate);
    ASSERT_NE (output, nullptr);
    const int n = output->getNumSamples();
    ASSERT_EQ (n, (int) std::llround (88200 * c.timeRatio));

    EXPECT_GT (level (*output, 0, 1024), 0.2f) << "first frames";
    EXPECT_GT (level (*output, n - 6144, 1024), 0.2f) << "a little before the end";
    EXPECT_GT (level (*output, n - 1024, 1024), 0.2f) << "last frames";
}

INSTANTIATE_TEST_SUITE_P (ChannelsAndRatios, StretchTail, ::testing::Values (
    StretchTailCase { 2, 1.2 }, StretchTailCase { 1, 1.2 }, StretchTailCase { 2, 0.8 }),
    [] (const ::testing::TestParamInfo<StretchTailCase>& info)
    {
        return std::string (info.param.channels == 2 ? "Stereo" : "Mono") + "By" + std::to_string (std::lround (info.param.timeRatio * 10)) + "Tenths";
    });

using RegionStretch = TemporaryHomeTest;

TEST_F (RegionStretch, FollowingRegionGrowsByTheTempoRatioAndTakesTheNewTempo)
{
    auto* formats = Session::getInstance()->getFormatManager();
    const auto input = sine (440.0, 44100, 2);
    AudioRegion region (&input, *formats, rate, 44100);
    region.referenceTempo = 120.0;
    region.trimOffset = 1000;

    EXPECT_FALSE (region.applyTempoStretch (100.0, rate));   // follow tempo off: nothing changes
    EXPECT_EQ (region.getAudioLength(), 44100);

    region.followTempo = true;
    EXPECT_TRUE (region.applyTempoStretch (100.0, rate));
    EXPECT_EQ (region.getAudioLength(), 52920);
    EXPECT_EQ (region.trimOffset, 1200);
    EXPECT_EQ (region.referenceTempo, 100.0);
    EXPECT_TRUE (region.audioEdited);

    EXPECT_FALSE (region.applyTempoStretch (100.00001, rate));   // ratio about 1: skipped
}

TEST_F (RegionStretch, SmallPitchChangesOnlyStoreTheValueAndLargeOnesAreClamped)
{
    auto* formats = Session::getInstance()->getFormatManager();
    const auto input = sine (440.0, 3 * (int) rate);
    AudioRegion region (&input, *formats, rate, 3 * (int) rate);
    const auto before = region.getAudio();

    region.setPitch (0.4f);
    EXPECT_EQ (region.pitch, 0.4f);
    EXPECT_EQ (region.getAudio(), before);

    region.setPitch (20.0f);
    EXPECT_EQ (region.pitch, 12.0f);
    EXPECT_NE (region.getAudio(), before);
    EXPECT_EQ (region.getAudioLength(), 3 * (int) rate);
    EXPECT_NEAR (dominantFrequency (*region.getAudio()), 440.0 * std::pow (2.0, 11.6 / 12.0), 5.0);
}

// A following region of 2 s of a tone from 4 s on an audio lane, laid out at
// 120 BPM; the project goes to 100 BPM, its grid already at the new tempo or
// still at the old one. The region must then play its stretched audio whole
// and nothing after it: no right edge snapped to the grid, no lost tail.
/** Gives the project back its tempo and snap switch as the test found them. */
struct KeptTempoAndGrid
{
    ~KeptTempoAndGrid()
    {
        Project::getInstance()->setTempo (tempo);
        Project::getInstance()->snapToGrid = snap;
    }

    float tempo = Project::getInstance()->tempo.load();
    bool snap = Project::getInstance()->snapToGrid;
};

class StretchedRegionPlayback : public TemporaryHomeTest, public ::testing::WithParamInterface<float>
{
protected:
    KeptTempoAndGrid kept;
};

TEST_P (StretchedRegionPlayback, SoundsForExactlyItsStretchedLength)
{
    auto& project = *Project::getInstance();
    project.snapToGrid = true;
    project.setTempo (GetParam());

    Track track (Track::AUDIO, rate);
    track.setSize (2000, 85);
    const auto tone = sine (440.0, 88200, 2);
    constexpr juce::int64 start = 176400, stretched = 105840;
    auto* region = track.addRegion (&tone, rate, start, 88200);
    ASSERT_NE (region, nullptr);
    region->referenceTempo = 120.0;
    region->followTempo = true;

    ASSERT_TRUE (region->applyTempoStretch (100.0, rate));
    ASSERT_EQ (region->getAudioLength(), stretched);
    EXPECT_EQ (region->getNumSamples(), stretched);
    EXPECT_EQ (region->getStartPosition(), start);

    // What the track plays from half a second before the region to half a second after it.
    constexpr int margin = 22050, window = 1024;
    juce::AudioBuffer<float> played (2, (int) stretched + 2 * margin);
    track.renderBlock (start - margin, played.getNumSamples(), played.getWritePointer (0), played.getWritePointer (1));

    EXPECT_EQ (played.getMagnitude (0, 0, margin), 0.0f) << "before the region";
    EXPECT_GT (level (played, margin, window), 0.2f) << "its first frames";
    EXPECT_GT (level (played, margin + (int) stretched - window, window), 0.2f) << "its last frames";
    EXPECT_EQ (played.getMagnitude (0, margin + (int) stretched, margin), 0.0f) << "after the region";
}

INSTANTIATE_TEST_SUITE_P (GridTempo, StretchedRegionPlayback, ::testing::Values (100.0f, 120.0f),
                          [] (const ::testing::TestParamInfo<float>& info) { return "GridAt" + std::to_string ((int) info.param); });

// The same region, 2 s of a tone from 4 s at 120 BPM, with a silent region of
// 0.5 s elsewhere on its lane; the project goes to 100 BPM with the grid on.
// The stretched region ends where the next region starts when that comes
// before its stretched end, and not on a grid line.
struct NextRegionCase { const char* name; juce::int64 otherOffset; juce::int64 length; };

class StretchBeforeNextRegion : public TemporaryHomeTest, public ::testing::WithParamInterface<NextRegionCase>
{
protected:
    KeptTempoAndGrid kept;
};

TEST_P (StretchBeforeNextRegion, EndsAtTheNextRegionsStartOrAtItsStretchedEnd)
{
    const auto& c = GetParam();
    auto& project = *Project::getInstance();
    project.snapToGrid = true;
    project.setTempo (100.0f);

    Track track (Track::AUDIO, rate);
    track.setSize (4000, 85);
    const auto tone = sine (440.0, 88200, 2);
    juce::AudioBuffer<float> quiet (2, 22050);
    quiet.clear();
    constexpr juce::int64 start = 176400;
    auto* region = track.addRegion (&tone, rate, start, 88200);
    auto* other = track.addRegion (&quiet, rate, start + c.otherOffset, 22050);
    ASSERT_NE (region, nullptr);
    ASSERT_NE (other, nullptr);
    region->referenceTempo = 120.0;
    region->followTempo = true;

    ASSERT_TRUE (region->applyTempoStretch (100.0, rate));
    EXPECT_EQ (region->getAudioLength(), 105840);
    EXPECT_EQ (region->getNumSamples(), c.length);
    EXPECT_EQ (region->getWidth(), Region::pixelsRounded ((double) c.length / rate * region->zoom));
    EXPECT_EQ (region->getStartPosition(), start);
    EXPECT_EQ (other->getStartPosition(), start + c.otherOffset);
    EXPECT_EQ (other->getNumSamples(), 22050);

    // The tone sounds up to the region's end and not a frame past it.
    constexpr int window = 1024;
    juce::AudioBuffer<float> played (2, (int) c.length + window);
    track.renderBlock (start, played.getNumSamples(), played.getWritePointer (0), played.getWritePointer (1));
    EXPECT_GT (level (played, (int) c.length - window, window), 0.2f) << "its last frames";
    EXPECT_EQ (played.getMagnitude (0, (int) c.length, window), 0.0f) << "after its end";
}

INSTANTIATE_TEST_SUITE_P (Lanes, StretchBeforeNextRegion, ::testing::Values (
    NextRegionCase { "NextAtItsOldEnd", 88200, 88200 },
    NextRegionCase { "NextInsideTheStretch", 95000, 95000 },
    NextRegionCase { "NextPastTheStretch", 200000, 105840 },
    NextRegionCase { "OnlyOneBeforeIt", -100000, 105840 }),
    [] (const ::testing::TestParamInfo<NextRegionCase>& lane) { return std::string (lane.param.name); });
