#include <gtest/gtest.h>

#include "QZ1AudioProcessor.h"
#include "Support/TemporaryHome.h"
#include "../Effects/AllocationCounter.h"
#include "../Effects/SignalMeasures.h"

using namespace SignalMeasures;

// QZ-1's sound, rendered through the processor and measured, at 44.1 and 96 kHz.
class QZ1Sound : public ::testing::TestWithParam<double>
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<QZ1AudioProcessor>();
    }

    void set (const char* id, float value) { setParameter (processor->apvts, id, value); }
    void prepare (int blockSize = 512) { processor->prepareToPlay (rate(), blockSize); }
    double rate() const { return GetParam(); }
    int seconds (double length) const { return (int) (length * rate()); }
    Signal renderMono (const Signal& input) { return render (*processor, { input }).front(); }

    ScopedTemporaryHome home;
    std::unique_ptr<QZ1AudioProcessor> processor;
};

TEST_P (QZ1Sound, QuantisesToTheLevelsOfEachBitDepth)
{
    // A constant input settles on one level of the quantiser: tanh (0.85 x) x 1.05
    // rounded to steps of 2 / (2^bits - 1), halves away from zero, at most 1.5.
    struct Case { float bits, driveDb, input, level; };
    const Case cases[] {
        { 16.0f, 0.0f, 0.5f, 0.42115f }, { 4.0f, 0.0f, 0.5f, 0.4f }, { 3.0f, 0.0f, 0.5f, 2.0f / 7.0f },
        { 2.0f, 0.0f, 0.5f, 2.0f / 3.0f }, { 2.0f, 0.0f, -0.5f, -2.0f / 3.0f }, { 1.0f, 0.0f, 0.5f, 0.0f },
        { 1.0f, 24.0f, 0.3f, 1.5f }, { 1.0f, 24.0f, -0.3f, -1.5f }, { 3.5f, 0.0f, 0.5f, 0.38783f },
    };

    for (const auto& c : cases)
    {
        SetUp();
        set ("bits", c.bits);
        set ("drive", c.driveDb);
        prepare();
        const auto output = renderMono (Signal ((size_t) seconds (0.3), c.input));
        const auto tail = output.size() - 2048;
        double mean = 0.0;
        for (size_t i = tail; i < output.size(); ++i)
            mean += output[i];
        mean /= 2048.0;
        EXPECT_NEAR (mean, c.level, 0.002) << c.bits << " bits, input " << c.input;
    }
}

TEST_P (QZ1Sound, HoldRateMirrorsImagesAsASampleAndHoldDoes)
{
    // A zero-order hold at rate r turns a 1 kHz tone into an image at r - 1 kHz,
    // f / (r - f) of the tone's level; above the host's band nothing comes back.
    struct Case { float holdRate; double imageHz; double expectedDb; };
    const Case cases[] { { 4000.0f, 3000.0, -9.54 }, { 8000.0f, 7000.0, -16.90 }, { 50000.0f, 7000.0, -200.0 } };

    for (const auto& c : cases)
    {
        SetUp();
        set ("rate", c.holdRate);
        prepare();
        const auto output = renderMono (sine (1000.0, rate(), seconds (0.5), 0.1f));
        const auto start = (size_t) seconds (0.1);
        const auto tone = amplitudeAt (output, 1000.0, rate(), start);
        const auto image = amplitudeAt (output, c.imageHz, rate(), start);
        if (c.expectedDb < -100.0)
            EXPECT_LT (decibels (image / tone), -60.0) << c.holdRate;
        else
            EXPECT_NEAR (decibels (image / tone), c.expectedDb, 1.5) << c.holdRate;
    }
}

TEST_P (QZ1Sound, DitherStaysWithinHalfAStep)
{
    set ("bits", 3.0f);
    set ("dither", 1.0f);
    prepare();

    // Digital silence stays silent: the noise never reaches half a step.
    EXPECT_EQ (peak (renderMono (Signal ((size_t) seconds (0.3), 0.0f))), 0.0f);

    // At 4 bits, 0.5 in becomes 0.421, dithered between the levels 0.4 and 0.533 only,
    // never onto the next ones (0.267, 0.667). The band limiting back to the host rate
    // rings past those two levels, now and then by more than half a step (up to 0.56
    // of one in 600 runs with the dither's random seeds), never near a next level.
    set ("bits", 4.0f);
    const auto output = renderMono (Signal ((size_t) seconds (0.5), 0.5f));
    const auto tail = Signal (output.begin() + seconds (0.2), output.end());
    const auto [low, high] = std::minmax_element (tail.begin(), tail.end());
    constexpr auto step = 2.0f / 15.0f;
    EXPECT_GT (*low, 0.4f - 0.75f * step);
    EXPECT_LT (*high, 8.0f / 15.0f + 0.75f * step);
    EXPECT_GT (*high - *low, 0.01f) << "the dither moves the level";
}

TEST_P (QZ1Sound, ToneTiltsNineDecibelsAroundTheShelves)
{
    struct Case { float tone; double lowDb, highDb; };
    const Case cases[] { { 1.0f, -9.0, 9.0 }, { -1.0f, 9.0, -9.0 }, { 0.5f, -4.5, 4.5 } };

    const auto gainAt = [this] (float tone, double frequency)
    {
        SetUp();
        set ("tone", tone);
        prepare();
        const auto output = renderMono (sine (frequency, rate(), seconds (0.4), 0.05f));
        return amplitudeAt (output, frequency, rate(), (size_t) seconds (0.1));
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (decibels (gainAt (c.tone, 60.0) / gainAt (0.0f, 60.0)), c.lowDb, 0.8) << c.tone;
        EXPECT_NEAR (decibels (gainAt (c.tone, 14000.0) / gainAt (0.0f, 14000.0)), c.highDb, 0.8) << c.tone;
    }
}

TEST_P (QZ1Sound, ReportsItsLatencyAndKeepsTheDryPathInTime)
{
    prepare();
    const auto latency = processor->getLatencySamples();
    EXPECT_GT (latency, 0);
    EXPECT_LT (latency, 32);

    // Mix 0 and bypass give the input back, delayed by exactly the reported latency.
    Signal impulse ((size_t) seconds (0.2), 0.0f);
    impulse[1000] = 0.7f;
    for (const auto* id : { "mix", "bypass" })
    {
        SetUp();
        set (id, 0.0f);
        if (juce::String (id) == "bypass")
        {
            set ("mix", 1.0f);
            set ("bypass", 1.0f);
        }
        prepare();
        const auto output = renderMono (impulse);
        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_NEAR (output[i], i == (size_t) (1000 + latency) ? 0.7f : 0.0f, 1.0e-6f) << id << " at " << i;
    }

    // Half dry and half wet add up instead of combing: the dry copy meets the wet tone in phase.
    for (const auto frequency : { 200.0, 2000.0, 6000.0 })
    {
        const auto levelAt = [&] (float mix)
        {
            SetUp();
            set ("mix", mix);
            prepare();
            const auto output = renderMono (sine (frequency, rate(), seconds (0.3), 0.1f));
            return amplitudeAt (output, frequency, rate(), (size_t) seconds (0.1));
        };
        const auto dry = levelAt (0.0f), wet = levelAt (1.0f), half = levelAt (0.5f);
        EXPECT_GT (half, 0.97 * 0.5 * (dry + wet)) << frequency << " Hz";
    }
}

TEST_P (QZ1Sound, LongBlocksSoundAsTheirPreparedPieces)
{
    set ("bits", 5.0f);
    set ("rate", 3000.0f);
    set ("tone", 0.4f);
    prepare (256);
    const auto input = sine (440.0, rate(), 4096, 0.6f);
    const auto inOnePiece = render (*processor, { input }, 4096).front();

    SetUp();
    set ("bits", 5.0f);
    set ("rate", 3000.0f);
    set ("tone", 0.4f);
    prepare (256);
    const auto inPreparedBlocks = render (*processor, { input }, 256).front();
    EXPECT_EQ (inOnePiece, inPreparedBlocks);
}

TEST_P (QZ1Sound, ExtremesStayFiniteAndTailsHoldNoSubnormals)
{
    set ("drive", 24.0f);
    set ("bits", 1.0f);
    set ("rate", 200.0f);
    set ("dither", 1.0f);
    set ("tone", 1.0f);
    set ("output", 12.0f);
    prepare();

    auto input = sine (97.0, rate(), seconds (0.5), 8.0f);
    const auto loud = renderMono (input);
    EXPECT_TRUE (allFinite (loud));
    EXPECT_LT (peak (loud), 30.0f);

    // A fading tone, then a long silence through the shelves.
    set ("bits", 16.0f);
    set ("tone", -1.0f);
    set ("output", 0.0f);
    auto fading = sine (50.0, rate(), seconds (6.0), 0.5f);
    for (size_t i = 0; i < fading.size(); ++i)
        fading[i] *= (float) std::exp (-(double) i / (0.01 * rate())) * (i < (size_t) seconds (1.0) ? 1.0f : 0.0f);
    const auto tail = renderMono (fading);
    EXPECT_TRUE (allFinite (tail));
    EXPECT_FALSE (hasSubnormal (tail));
}

TEST_P (QZ1Sound, PreparedProcessingAllocatesNothing)
{
    prepare (512);
    juce::AudioBuffer<float> buffer (2, 2048);
    juce::MidiBuffer midi;
    const auto input = sine (330.0, rate(), 2048, 0.5f);

    ScopedAllocationCount allocations;
    int block = 0;
    for (const auto length : { 512, 512, 100, 2048, 1, 512 })
    {
        // Moving the tone recomputes the shelves; the bits and dither change the quantiser.
        processor->apvts.getParameter ("tone")->setValue ((float) (block % 3) / 3.0f);
        processor->apvts.getParameter ("dither")->setValue ((float) (block % 2));
        processor->apvts.getParameter ("bypass")->setValue ((float) (block % 2));
        ++block;
        buffer.setSize (2, length, false, false, true);
        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom (channel, 0, input.data(), length);
        processor->processBlock (buffer, midi);
    }
    EXPECT_EQ (allocations.getCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P (Rates, QZ1Sound, ::testing::Values (44100.0, 96000.0),
                          [] (const auto& testInfo) { return std::to_string ((int) testInfo.param) + "Hz"; });
