/*
 * Renders test tones through a TN1AudioProcessor and checks the pitch, level, tails and
 * allocations that come out. A test that renders with its own settings makes them before
 * prepare(), then measures the output, often after leaving out the start-up. Tests that compare
 * settings call SetUp() again for each one, so neither parameters nor fed-back sound carry over
 * from the run before. Some tests also reach into the processor's pitchShifter, to read its
 * window, meters and feedback state or to drive it one sample at a time.
 */
#include <gtest/gtest.h>

#include "TN1AudioProcessor.h"
#include "Support/TemporaryHome.h"
#include "../Effects/AllocationCounter.h"
#include "../Effects/SignalMeasures.h"

using namespace SignalMeasures;

// TN-1's sound, rendered through the processor and measured, at 44.1 and 96 kHz.
class TN1Sound : public ::testing::TestWithParam<double>
{
protected:
    // Also called by the tests themselves to start over: the replaced processor takes its
    // parameter values and audio state with it, so set() and prepare() must follow again.
    void SetUp() override { processor = std::make_unique<TN1AudioProcessor>(); }
    void set (const char* id, float value) { setParameter (processor->apvts, id, value); }
    void prepare (int blockSize = 512) { processor->prepareToPlay (rate(), blockSize); }
    double rate() const { return GetParam(); }
    int seconds (double length) const { return (int) (length * rate()); }

    /** The tone's shift in cents: the frequency near the expected one where
        the rendered output is strongest (a half-cent grid, then a golden-section
        search around its best point). */
    double measuredCents (const Signal& output, double inputHz, double expectedCents)
    {
        // The first half second is left out so that the start-up does not blur the reading. The
        // output must be longer than that, because the subtraction is unsigned.
        const auto start = (size_t) seconds (0.5), length = output.size() - start;
        const auto strength = [&] (double cents) { return amplitudeAt (output, inputHz * std::exp2 (cents / 1200.0), rate(), start, length); };

        auto best = expectedCents - 12.0, bestStrength = strength (best);
        // The scan covers 12 cents either side of the expected shift, which confines the answer to
        // that neighbourhood. A shift further off cannot be reported as it is, but it still misses
        // the callers' 1-cent tolerance unless the strongest point happens to lie near the
        // expected one.
        for (auto cents = best; cents <= expectedCents + 12.0; cents += 0.5)
            if (const auto candidate = strength (cents); candidate > bestStrength)
            {
                best = cents;
                bestStrength = candidate;
            }

        // The true peak lies within one grid step of the best point, so the search starts on a
        // bracket 1 cent wide. Each round keeps 0.618 of it, and nine rounds bring it to about
        // 0.013, below the 0.02 limit.
        auto low = best - 0.5, high = best + 0.5;
        const auto golden = 0.618033988749895;
        auto a = high - golden * (high - low), b = low + golden * (high - low);
        auto strengthA = strength (a), strengthB = strength (b);
        while (high - low > 0.02)
        {
            if (strengthA > strengthB)
            {
                // The golden ratio puts the old inner point exactly where the narrowed bracket
                // needs one, so its strength is reused and each round measures only one new
                // frequency. The points must move in this order, or b would take the new a instead
                // of the old one.
                high = b; b = a; strengthB = strengthA;
                a = high - golden * (high - low); strengthA = strength (a);
            }
            else
            {
                low = a; a = b; strengthA = strengthB;
                b = low + golden * (high - low); strengthB = strength (b);
            }
        }
        return 0.5 * (low + high);
    }

    // Declared before the processor, so it is set up first and outlives it.
    ScopedTemporaryHome home;
    std::unique_ptr<TN1AudioProcessor> processor;
};

TEST_P (TN1Sound, ShiftsByPitchFineAndTheCharactersWidthDetune)
{
    struct Case { float pitch, fine, width; int character; float quality; double leftCents, rightCents; };
    // The expected cents are 100 x pitch + fine, less the detune on the left and plus it on the
    // right. For 5 semitones, -30 cents and full width that is 470 - 9 = 461 and 470 + 9 = 479.
    // Half width halves the detune: 4.5 cents for "Tight", 5.4 for "Crystal".
    const Case cases[] {
        { 7.0f, 0.0f, 0.0f, 0, 0.6f, 700.0, 700.0 },
        { -12.0f, 0.0f, 0.0f, 0, 0.6f, -1200.0, -1200.0 },
        { 0.0f, 25.0f, 0.0f, 0, 0.6f, 25.0, 25.0 },
        { 5.0f, -30.0f, 1.0f, 0, 0.6f, 461.0, 479.0 },     // 9 cents either way at full width
        { 0.0f, 0.0f, 1.0f, 2, 0.6f, -12.6, 12.6 },        // "Wide" widens by 1.4
        { 0.0f, 0.0f, 1.0f, 4, 0.6f, -10.8, 10.8 },        // "Crystal" by 1.2
        { 12.0f, 0.0f, 0.5f, 1, 0.0f, 1195.5, 1204.5 },    // "Tight", the shortest window
        { 12.0f, 0.0f, 0.5f, 4, 1.0f, 1194.6, 1205.4 },    // "Crystal" at full quality, the longest window
    };

    for (const auto& testCase : cases)
    {
        SetUp();
        set ("pitch", testCase.pitch);
        set ("fine", testCase.fine);
        set ("width", testCase.width);
        set ("character", (float) testCase.character);
        set ("quality", testCase.quality);
        prepare();

        // A delay-line shifter turns a tone into lines spaced by the rate at
        // which its taps restart; a tone whose period divides the window has
        // no phase step at a restart and comes out as one clean line.
        const auto windowRate = rate() / processor->pitchShifter.windowSamples.load();
        // Rounds the tone to a whole number of cycles per window. A window of 4057 samples at 44.1
        // kHz gives 10.87 Hz, and 1000 / 10.87 rounds to 92 cycles, so the tone becomes 1000.05
        // Hz. The window is known only after prepare(), so the tone cannot be chosen earlier.
        const auto inputHz = windowRate * std::round ((testCase.pitch < 0.0f ? 1500.0 : 1000.0) / windowRate);
        const auto outputs = render (*processor, { sine (inputHz, rate(), seconds (2.0), 0.5f) });
        const auto context = "pitch " + std::to_string (testCase.pitch) + " fine " + std::to_string (testCase.fine)
                           + " width " + std::to_string (testCase.width) + " character " + std::to_string (testCase.character);
        EXPECT_NEAR (measuredCents (outputs[0], inputHz, testCase.leftCents), testCase.leftCents, 1.0) << context;
        EXPECT_NEAR (measuredCents (outputs[1], inputHz, testCase.rightCents), testCase.rightCents, 1.0) << context;
    }
}

TEST_P (TN1Sound, UnshiftedTapsAverageTheInputAQuarterAndThreeQuartersOfAWindowBack)
{
    prepare();
    auto& engine = processor->pitchShifter;
    // The test ticks the engine directly instead of running blocks, so it sets the ratios itself:
    // 1 on both channels means no shift.
    engine.targetRatios = { 1.0f, 1.0f };
    const auto window = engine.windowSamples.load();
    // 92 ms is 4057 samples at 44.1 kHz and 8832 at 96 kHz.
    EXPECT_EQ (window, (int) std::round (rate() * 0.092));

    // The later tap answers at three quarters of the window, so one window and a small margin hold
    // the whole response.
    std::vector<float> response ((size_t) window + 64);
    for (size_t i = 0; i < response.size(); ++i)
        response[i] = engine.pitchTick (0, i == 0 ? 1.0f : 0.0f);

    // Each tap carries half of the impulse, spread by the interpolation around its delay.
    const auto areaAround = [&response] (double delay)
    {
        // A tap between two samples spreads its impulse over neighbours, so the sum over seven
        // samples is compared, not a single peak. For 4057 samples the first tap sits at 1014.25
        // and samples 1011 to 1017 are added.
        double sum = 0.0;
        for (auto i = (int) delay - 3; i <= (int) delay + 3; ++i)
            sum += response[(size_t) i];
        return sum;
    };
    EXPECT_NEAR (areaAround (0.25 * window), 0.5, 1.0e-4);
    EXPECT_NEAR (areaAround (0.75 * window), 0.5, 1.0e-4);
    double elsewhere = 0.0;
    for (size_t i = 0; i < response.size(); ++i)
        if (std::abs ((double) i - 0.25 * window) > 3.0 && std::abs ((double) i - 0.75 * window) > 3.0)
            elsewhere += std::abs ((double) response[i]);
    EXPECT_LT (elsewhere, 1.0e-6) << "nothing but the two taps";
    // At ratio 1 the phase stands still, so after the whole response it must still be exactly the
    // quarter at which the first tap reads.
    EXPECT_EQ (engine.phases[0], 0.25f);
}

TEST_P (TN1Sound, FormantShelfFollowsTheShiftAboveFifteenHundredHertz)
{
    // Output level with "formant" 1 against 0, both at the shifted tone, far above the shelf.
    struct Case { float pitch; double inputHz, shelfDecibels; };
    // The shelf moves against the shift by 5 dB per octave and stops at 5 dB: 24 semitones up
    // gives -5, not -10, and 7 down gives 5 x 7 / 12 = +2.9. Both tones land near 6 kHz, from 1500
    // x 4 and from 9000 x 0.667.
    for (const auto& [pitch, inputHz, shelfDecibels] : { Case { 24.0f, 1500.0, -5.0 }, Case { -7.0f, 9000.0, 5.0 * 7.0 / 12.0 } })
    {
        double levels[2] {};
        for (int formant = 0; formant < 2; ++formant)
        {
            SetUp();
            set ("pitch", pitch);
            set ("width", 0.0f);
            set ("formant", (float) formant);
            prepare();
            const auto output = render (*processor, { sine (inputHz, rate(), seconds (1.5), 0.25f) }).front();
            levels[formant] = amplitudeAt (output, inputHz * std::exp2 (pitch / 12.0), rate(), (size_t) seconds (0.5), 0);
        }
        // Only "formant" differs between the two renders, so the ratio cancels whatever else
        // changes the level.
        EXPECT_NEAR (decibels (levels[1] / levels[0]), shelfDecibels, 0.4) << pitch;
    }
}

TEST_P (TN1Sound, MixZeroGivesTheInputBackAndShimmerSoundsLikeSmooth)
{
    set ("pitch", 7.0f);
    set ("mix", 0.0f);
    set ("feedback", 0.6f);
    prepare();
    const auto input = sine (440.0, rate(), seconds (0.5), 0.7f);
    const auto output = render (*processor, { input });
    // Compared exactly, with feedback turned up, so that even a trace of the wet path would show.
    // ASSERT stops at the first differing sample instead of reporting thousands.
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ (output[0][i], input[i]) << i;

    std::vector<Signal> byCharacter;
    for (auto character : { 0.0f, 3.0f })
    {
        SetUp();
        set ("pitch", 5.0f);
        set ("feedback", 0.4f);
        set ("character", character);
        prepare();
        byCharacter.push_back (render (*processor, { input }).front());
    }
    // Sample-exact: with the same settings, characters 0 and 3 must produce identical output,
    // fed-back sound included.
    EXPECT_EQ (byCharacter[0], byCharacter[1]);
}

TEST_P (TN1Sound, MonoWritesOneChannelAndStillMetersTheRightPath)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    // The layout has to be changed before prepare(), which sets the processor up for it.
    ASSERT_TRUE (processor->setBusesLayout (mono));
    prepare();

    const auto output = render (*processor, { sine (440.0, rate(), seconds (0.5), 0.5f) });
    ASSERT_EQ (output.size(), 1u);
    // A 0.5 sine has an RMS of about 0.35, so 0.2 leaves room for some loss but not for a missing
    // signal.
    EXPECT_GT (rms (output[0], (size_t) seconds (0.2)), 0.2);
    EXPECT_GT (processor->pitchShifter.wetLevelRight.load(), 0.2f);
}

TEST_P (TN1Sound, ExtremesStayFiniteAndFeedbackTailsHoldNoSubnormals)
{
    set ("pitch", 24.0f);
    set ("feedback", 0.85f);
    set ("drive", 0.0f);
    set ("formant", 1.0f);
    set ("lowcut", 1000.0f);
    set ("highcut", 20000.0f);
    set ("quality", 1.0f);
    set ("character", 4.0f);
    prepare();
    const auto loud = render (*processor, { sine (3000.0, rate(), seconds (1.0), 1.0f) }).front();
    EXPECT_TRUE (allFinite (loud));
    // Looks at the values left in the feedback path after the render, which could grow there
    // without showing in the output.
    for (auto value : processor->pitchShifter.feedbackSamples)
        EXPECT_LE (std::abs (value), 1.5f);

    // A burst fed back at the top amount, then a long silence: it dies away.
    const auto tailAfterBurst = [this] (float drive)
    {
        SetUp();
        set ("pitch", -24.0f);
        set ("feedback", 0.85f);
        set ("drive", drive);
        prepare();
        // The render lasts ten seconds: a 0.2 s tone, then 9.8 s in which only the feedback can
        // sound.
        Signal burst ((size_t) seconds (10.0), 0.0f);
        const auto tone = sine (200.0, rate(), seconds (0.2), 1.0f);
        std::copy (tone.begin(), tone.end(), burst.begin());
        return render (*processor, { burst }).front();
    };
    const auto tail = tailAfterBurst (0.0f);
    EXPECT_TRUE (allFinite (tail));
    EXPECT_FALSE (hasSubnormal (tail));
    // The last second must be more than 60 dB below full scale.
    EXPECT_LT (rms (tail, tail.size() - (size_t) seconds (1.0)), 1.0e-3);

    // With full drive the loop gain passes 1 and the feedback keeps sounding,
    // but a downward shift must not walk it onto a constant full-scale level.
    const auto driven = tailAfterBurst (1.0f);
    EXPECT_TRUE (allFinite (driven));
    const auto lastSecond = (size_t) seconds (1.0);
    double mean = 0.0;
    for (auto i = driven.size() - lastSecond; i < driven.size(); ++i)
        mean += driven[i];
    // A wave that swings around zero averages out over a second, while a latched level would leave
    // a mean near 1 or -1. Loudness alone could not tell them apart.
    mean /= (double) lastSecond;
    EXPECT_LT (std::abs (mean), 0.1) << "the fed-back sound latched onto a DC level";
}

TEST_P (TN1Sound, PreparedProcessingAllocatesNothingWhileParametersMove)
{
    prepare (512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    const auto input = sine (330.0, rate(), 512, 0.5f);

    // Starts after the buffers and the input are built, so their own allocations stay out. The
    // parameter changes are inside and must not allocate either.
    ScopedAllocationCount allocations;
    for (int block = 0; block < 12; ++block)
    {
        // Steps through 0, 0.25, 0.5, 0.75 and 1 of the normalised range, so each block meets new
        // settings. "highcut" has a cycle of three, which pairs it differently with the others as
        // the blocks go on.
        processor->apvts.getParameter ("pitch")->setValueNotifyingHost ((float) (block % 5) / 4.0f);
        processor->apvts.getParameter ("character")->setValueNotifyingHost ((float) (block % 5) / 4.0f);
        processor->apvts.getParameter ("highcut")->setValueNotifyingHost ((float) (block % 3) / 2.0f);
        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom (channel, 0, input.data(), 512);
        processor->processBlock (buffer, midi);
    }
    EXPECT_EQ (allocations.getCount(), 0u);
}

// The cast drops the decimals, because a GoogleTest name may not contain a point: the suffixes are
// 44100Hz and 96000Hz.
INSTANTIATE_TEST_SUITE_P (Rates, TN1Sound, ::testing::Values (44100.0, 96000.0),
                          [] (const auto& testInfo) { return std::to_string ((int) testInfo.param) + "Hz"; });
