/*
 * Runs the shared drum-synth conformance suite on the TK-1 processor, then checks what is
 * particular to this voice: its value texts, gain, hit length, filters and stereo width. The sound
 * tests set parameters in real units, render a hit offline and measure the samples. Each rendered
 * case builds a new processor, so no filter or envelope state carries over from the case before.
 */
#include <gtest/gtest.h>

#include "Plugins/DrumSynthTesting/DrumSynthConformance.h"
#include "TK1AudioProcessor.h"

using namespace DrumRender;

namespace
{
    // Tells the typed conformance suite what it can't derive from the processor type itself.
    struct TK1Traits
    {
        using Processor = TK1AudioProcessor;
        static constexpr const char* stateType = "TK1State";
        static constexpr const char* folder = "TK-1";
        static constexpr int factoryPresetCount = 16;
        // 240 ms x 6.95 = 1668 ms to fall 60 dB, and 100/60 of that is 2780 ms, so 3 s leaves a
        // little room. A longer factory preset needs a larger value here.
        static constexpr double longestHitSeconds = 3.0;   // "Open Wash": 240 ms x 6.95, to -100 dB
    };
}

INSTANTIATE_TYPED_TEST_SUITE_P (TK1, DrumSynthConformance, TK1Traits);

class TK1Processor : public TemporaryHomeTest {};

TEST_F (TK1Processor, ParametersShowTheirValuesAsTexts)
{
    TK1AudioProcessor processor;
    struct Case { const char* parameterId; float value; const char* text; };
    // The cases sit around the places where the text changes form: "color" turns from Hz to kHz at
    // 1000, and "hold" shows a word near either end of its travel but a percentage between.
    const Case cases[] {
        { "tune", 800.0f, "800 Hz" }, { "decay", 89.5f, "89 ms" }, { "color", 999.0f, "999 Hz" },
        { "color", 1000.0f, "1.00 kHz" }, { "hpCut", 6500.0f, "6.50 kHz" }, { "shimmerQ", 4.0f, "4.00 Q" },
        { "hold", 0.005f, "Closed" }, { "hold", 0.5f, "50 %" }, { "hold", 0.96f, "Open" },
        { "tone", 0.0f, "Flat" }, { "tone", 0.5f, "+4.5 dB" }, { "tone", -0.5f, "-4.5 dB" },
        { "output", -24.0f, "-24.0 dB" }, { "metal", 0.855f, "86 %" },
    };
    for (const auto& testCase : cases)
    {
        auto* parameter = processor.apvts.getParameter (testCase.parameterId);
        // The value goes through the normalised range, as it does for a host, so the text belongs
        // to the value that comes back from it.
        EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (testCase.value), 32), testCase.text) << testCase.parameterId;
    }

    const juce::StringArray names { "Tune", "Metal", "Spread", "HP Cut", "Bright", "Shimmer", "Decay", "Hold", "Air",
                                    "Color", "Drive", "Tone", "Width", "Output" };
    // Stops here on a wrong count, since the loop below indexes the parameters by the expected
    // names. Their order is checked too.
    ASSERT_EQ (processor.getParameters().size(), names.size());
    for (int index = 0; index < names.size(); ++index)
        EXPECT_EQ (processor.getParameters()[index]->getName (32), names[index]);
}

TEST_F (TK1Processor, OutputLevelBecomesALinearGainThatIsNeverNegative)
{
    TK1AudioProcessor processor;
    EXPECT_FLOAT_EQ (processor.buildParamsSnapshot().outputGain, 1.0f);
    setParameter (processor, "output", -24.0f);
    // 10^(-24/20) = 0.0631, and 12 dB below gives 10^(12/20) = 3.981.
    EXPECT_NEAR (processor.buildParamsSnapshot().outputGain, 0.0631f, 0.0001f);
    setParameter (processor, "output", 12.0f);
    EXPECT_NEAR (processor.buildParamsSnapshot().outputGain, 3.981f, 0.001f);
    setParameter (processor, "hold", 0.75f);
    EXPECT_FLOAT_EQ (processor.buildParamsSnapshot().hold, 0.75f);
}

// The hit ends when its three envelopes are 100 dB down: the decay sets the
// closed envelope's 60 dB time, hold stretches the open one up to eight times.
TEST_F (TK1Processor, HitFallsSilentAfterItsDecayAndHoldTimes)
{
    struct Case { float decayMs, hold; double silentAfterMs; };
    // The stretch is 1 + 7 x hold, so a hold of 0.5 makes 40 ms into 40 x 4.5 = 180 ms. Falling
    // 100 dB instead of 60 takes 100/60 as long, here 300 ms.
    const Case cases[] {
        { 90.0f, 0.0f, 90.0 * 100.0 / 60.0 },
        { 90.0f, 1.0f, 720.0 * 100.0 / 60.0 },
        { 40.0f, 0.5f, 40.0 * 4.5 * 100.0 / 60.0 },
        { 15.0f, 0.0f, 15.0 * 100.0 / 60.0 },
    };
    for (auto sampleRate : sampleRates)
        for (const auto& testCase : cases)
        {
            TK1AudioProcessor processor;
            setParameter (processor, "decay", testCase.decayMs);
            setParameter (processor, "hold", testCase.hold);
            // The extra 0.2 s lets a hit that ends too late show up as late instead of being cut
            // off at the expected time.
            const auto hit = renderHit (processor, sampleRate, 127, testCase.silentAfterMs / 1000.0 + 0.2);
            const auto silentMs = (double) silentFrom (hit.left) * 1000.0 / sampleRate;
            // The tolerance grows with the length: about 0.55 ms for the 25 ms hit and 2.9 ms for
            // the 1200 ms one.
            EXPECT_NEAR (silentMs, testCase.silentAfterMs, 0.5 + 0.002 * testCase.silentAfterMs)
                << testCase.decayMs << " ms, hold " << testCase.hold << " at " << sampleRate;
            // Both channels must end on the same sample, not just within the tolerance.
            EXPECT_EQ (silentFrom (hit.right), silentFrom (hit.left));
        }
}

TEST_F (TK1Processor, HighPassAndBrightnessMoveTheSpectrumUp)
{
    for (auto sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto centroidWith = [sampleRate] (float hpCut, float bpCut)
        {
            TK1AudioProcessor processor;
            // A decay of 400 ms keeps the hit sounding through the 0.2 s that are measured, so the
            // spectrum isn't mostly silence.
            setParameter (processor, "decay", 400.0f);
            setParameter (processor, "hpCut", hpCut);
            setParameter (processor, "bpCut", bpCut);
            return spectralCentroid (renderHit (processor, sampleRate, 127, 0.2).left, 256, sampleRate);
        };
        const auto dark = centroidWith (1500.0f, 3000.0f);
        const auto bright = centroidWith (12000.0f, 16000.0f);
        EXPECT_GT (dark, 2500.0) << sampleRate;            // a hi-hat, even at its darkest
        EXPECT_GT (bright, dark * 1.6) << sampleRate;
    }
}

// Below about 38 kHz the right shimmer band and the click band would lie at
// or above half the sample rate; they are held below it, so the voice stays stable.
TEST_F (TK1Processor, ExtremeFiltersStayStableAtLowSampleRates)
{
    // At 16000 and 22050 Hz the three cutoffs set below are all above half the sample rate; at
    // 32000 Hz "bpCut" lies exactly on it.
    for (auto sampleRate : { 16000.0, 22050.0, 32000.0 })
    {
        TK1AudioProcessor processor;
        setParameter (processor, "bpCut", 16000.0f);
        setParameter (processor, "hpCut", 12000.0f);
        setParameter (processor, "color", 14000.0f);
        setParameter (processor, "shimmerQ", 12.0f);
        setParameter (processor, "decay", 200.0f);
        const auto hit = renderHit (processor, sampleRate, 127, 0.6);
        for (const auto* channel : { &hit.left, &hit.right })
        {
            ASSERT_TRUE (allFinite (*channel)) << sampleRate;
            EXPECT_LT (peak (*channel), 2.0f) << sampleRate;
            // A 200 ms decay is 100 dB down after about 333 ms, so within 0.6 s the hit must have
            // gone silent. A filter that kept ringing would fail here even if it stayed below the
            // peak limit.
            EXPECT_LT (silentFrom (*channel), channel->size()) << sampleRate;
        }
    }
}

TEST_F (TK1Processor, WidthSpreadsTheChannelsApart)
{
    // Equal channels would give 0, and a larger ratio means they differ more. Mid and side both
    // lack the usual factor of one half, which cancels in the division.
    const auto sideToMid = [] (float width)
    {
        TK1AudioProcessor processor;
        setParameter (processor, "width", width);
        const auto hit = renderHit (processor, 44100.0, 127, 0.1);
        std::vector<float> mid, side;
        for (size_t i = 0; i < hit.left.size(); ++i)
        {
            mid.push_back (hit.left[i] + hit.right[i]);
            side.push_back (hit.left[i] - hit.right[i]);
        }
        return rms (side) / rms (mid);
    };
    const auto narrow = sideToMid (0.0f), wide = sideToMid (1.0f);
    EXPECT_LT (narrow, 0.5);
    // Compares the two widths with each other, so the test doesn't depend on an exact ratio at
    // full width.
    EXPECT_GT (wide, narrow * 4.0);
}
