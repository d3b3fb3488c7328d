#include <gtest/gtest.h>

#include "JT1AudioProcessor.h"
#include "Support/TemporaryHome.h"
#include "../Effects/AllocationCounter.h"
#include "../Effects/SignalMeasures.h"

using namespace SignalMeasures;

// JT-1's sound, rendered through the processor and measured, at 44.1 and 96 kHz.
class JT1Sound : public ::testing::TestWithParam<double>
{
protected:
    void SetUp() override { processor = std::make_unique<JT1AudioProcessor>(); }
    void set (const char* id, float value) { setParameter (processor->apvts, id, value); }
    void prepare (int blockSize = 512) { processor->prepareToPlay (rate(), blockSize); }
    double rate() const { return GetParam(); }
    int seconds (double length) const { return (int) (length * rate()); }

    /** The flanger delay of each channel after each block of blockSize samples. */
    std::array<std::vector<float>, 2> delayTrack (double length, int blockSize)
    {
        std::array<std::vector<float>, 2> track;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < seconds (length) / blockSize; ++block)
        {
            buffer.clear();
            processor->processBlock (buffer, midi);
            for (size_t c = 0; c < 2; ++c)
                track[c].push_back (processor->engine.delayMsOut[c].load());
        }
        return track;
    }

    /** Level in dB of a tone at the frequency through the processor, settled. */
    double toneGainDb (double frequency)
    {
        prepare();
        const auto output = render (*processor, { sine (frequency, rate(), seconds (0.6), 0.1f) }).front();
        return decibels (amplitudeAt (output, frequency, rate(), (size_t) seconds (0.3)) / 0.1);
    }

    ScopedTemporaryHome home;
    std::unique_ptr<JT1AudioProcessor> processor;
};

TEST_P (JT1Sound, FlangerDelaySweepsBetweenItsLimitsAtItsRate)
{
    struct Case { float manual, depth; float lowMs, highMs; };
    const Case cases[] { { 50.0f, 100.0f, 0.795f, 13.305f }, { 0.0f, 100.0f, 0.05f, 6.355f }, { 100.0f, 100.0f, 7.745f, 14.0f },
                         { 50.0f, 0.0f, 7.05f, 7.05f } };
    for (const auto& c : cases)
    {
        SetUp();
        set ("rate", 2.0f);
        set ("manual", c.manual);
        set ("depth", c.depth);
        set ("width", 0.0f);
        prepare (32);
        const auto track = delayTrack (2.0, 32);
        const auto [low, high] = std::minmax_element (track[0].begin() + 100, track[0].end());
        EXPECT_NEAR (*low, c.lowMs, 0.03f) << c.manual << "/" << c.depth;
        EXPECT_NEAR (*high, c.highMs, 0.03f) << c.manual << "/" << c.depth;
        // Width 0 moves both channels together (once the 40 ms glide from the start values is over).
        const auto settled = (long) (0.05 * rate() / 32.0);
        EXPECT_TRUE (std::equal (track[0].begin() + settled, track[0].end(), track[1].begin() + settled)) << c.manual << "/" << c.depth;

        if (c.depth > 0.0f && c.manual == 50.0f)
        {
            // Two cycles a second: four upward passes through the centre in two seconds.
            int crossings = 0;
            for (size_t i = 1; i < track[0].size(); ++i)
                crossings += track[0][i - 1] < 7.05f && track[0][i] >= 7.05f ? 1 : 0;
            EXPECT_NEAR (crossings, 4, 1);
        }
    }

    // Full width: the second channel runs a quarter cycle (0.125 s at 2 Hz) ahead.
    set ("rate", 2.0f);
    set ("manual", 50.0f);
    set ("depth", 100.0f);
    set ("width", 100.0f);
    prepare (32);
    const auto track = delayTrack (2.0, 32);
    const auto blocksPerSecond = rate() / 32.0;
    const auto lead = (size_t) std::round (0.125 * blocksPerSecond);
    double worst = 0.0;
    for (size_t i = 200; i + lead < track[0].size(); ++i)
        worst = std::max (worst, (double) std::abs (track[1][i] - track[0][i + lead]));
    EXPECT_LT (worst, 0.15);
}

TEST_P (JT1Sound, FlangerCombNotchesSitWhereTheDelayPutsThem)
{
    // A fixed 7.05 ms delay mixed half and half with the dry signal cancels at
    // odd multiples of 1 / (2 x 7.05 ms) and doubles at the even ones.
    set ("depth", 0.0f);
    set ("manual", 50.0f);
    set ("feedback", 0.0f);
    set ("tone", 18000.0f);
    set ("mix", 50.0f);
    const auto notch = 1.0 / (2.0 * 0.00705);
    EXPECT_LT (toneGainDb (3.0 * notch), -25.0);
    EXPECT_NEAR (toneGainDb (2.0 * notch), 0.0, 0.6);
}

TEST_P (JT1Sound, PhaserNotchesFollowManualAndStages)
{
    // Six all-passes turn half way round at their centre (80 Hz x 100^manual),
    // four turn a whole way: a notch against the dry half, or none (the tone
    // filter's own phase keeps the 8 kHz notch shallower at 96 kHz).
    struct Case { float manual; int stagesIndex; double frequency; bool notch; };
    const Case cases[] { { 50.0f, 1, 800.0, true }, { 50.0f, 0, 800.0, false }, { 0.0f, 1, 80.0, true },
                         { 100.0f, 1, 8000.0, true }, { 50.0f, 3, 800.0, false } };
    for (const auto& c : cases)
    {
        SetUp();
        set ("mode", 1.0f);
        set ("depth", 0.0f);
        set ("feedback", 0.0f);
        set ("tone", 18000.0f);
        set ("mix", 50.0f);
        set ("manual", c.manual);
        set ("stages", (float) c.stagesIndex);
        const auto gain = toneGainDb (c.frequency);
        if (c.notch)
            EXPECT_LT (gain, -15.0) << c.manual << " " << c.stagesIndex;
        else
            EXPECT_GT (gain, -1.5) << c.manual << " " << c.stagesIndex;
    }
}

TEST_P (JT1Sound, MixZeroAndBypassGiveTheInputBack)
{
    const auto input = sine (523.0, rate(), seconds (0.3), 0.6f);
    for (const auto* id : { "mix", "bypass" })
    {
        SetUp();
        set ("feedback", 80.0f);
        set (id, juce::String (id) == "mix" ? 0.0f : 1.0f);
        prepare();
        const auto output = render (*processor, { input });
        // Mix glides from its start value over 40 ms; from then on the input comes back exactly.
        for (const auto& channel : output)
            for (auto i = (size_t) seconds (0.05); i < input.size(); ++i)
                ASSERT_EQ (channel[i], input[i]) << id << " at " << i;
    }
}

TEST_P (JT1Sound, ExtremesStayFiniteAndTailsHoldNoSubnormals)
{
    for (const auto mode : { 0.0f, 1.0f, 2.0f })
    {
        SetUp();
        set ("mode", mode);
        set ("feedback", -95.0f);
        set ("stages", 3.0f);
        set ("rate", 8.0f);
        set ("depth", 100.0f);
        set ("manual", 100.0f);
        set ("tone", 18000.0f);
        set ("gain", 12.0f);
        set ("lfoShape", 2.0f);
        set ("mix", 100.0f);
        prepare();
        const auto loud = render (*processor, { sine (2000.0, rate(), seconds (1.0), 4.0f) });
        EXPECT_TRUE (allFinite (loud[0]) && allFinite (loud[1])) << mode;

        Signal click ((size_t) seconds (6.0), 0.0f);
        click[10] = 1.0f;
        set ("feedback", 95.0f);
        const auto tail = render (*processor, { click });
        EXPECT_TRUE (allFinite (tail[0])) << mode;
        EXPECT_FALSE (hasSubnormal (tail[0]) || hasSubnormal (tail[1])) << mode;
    }
}

TEST (JT1PhaserLimit, StaysBelowNyquistAtLowRates)
{
    // At 22.05 kHz an all-pass at 12 kHz would pass the Nyquist frequency.
    ScopedTemporaryHome home;
    JT1AudioProcessor processor;
    setParameter (processor.apvts, "mode", 1.0f);
    setParameter (processor.apvts, "manual", 100.0f);
    setParameter (processor.apvts, "depth", 100.0f);
    setParameter (processor.apvts, "rate", 8.0f);
    processor.prepareToPlay (22050.0, 256);
    const auto output = render (processor, { sine (3000.0, 22050.0, 22050, 0.5f) }, 256);
    EXPECT_TRUE (allFinite (output[0]));
    EXPECT_LT (peak (output[0]), 3.0f);
    EXPECT_LE (processor.engine.phaserHzOut[0].load(), 0.45f * 22050.0f);
}

TEST_P (JT1Sound, PreparedProcessingAllocatesNothing)
{
    set ("lfoShape", 2.0f);
    prepare (512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    const auto input = sine (330.0, rate(), 512, 0.5f);

    ScopedAllocationCount allocations;
    for (int block = 0; block < 12; ++block)
    {
        processor->apvts.getParameter ("mode")->setValue ((float) (block % 3) / 2.0f);
        processor->apvts.getParameter ("stages")->setValue ((float) (block % 4) / 3.0f);
        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom (channel, 0, input.data(), 512);
        processor->processBlock (buffer, midi);
    }
    EXPECT_EQ (allocations.getCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P (Rates, JT1Sound, ::testing::Values (44100.0, 96000.0),
                          [] (const auto& testInfo) { return std::to_string ((int) testInfo.param) + "Hz"; });
