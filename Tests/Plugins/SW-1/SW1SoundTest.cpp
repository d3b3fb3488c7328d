/*
 * Sets parameters, prepares the processor at the rate under test, feeds it sines, clicks or
 * silence and measures what comes back. Audio is judged by its gain at one frequency, while
 * modulation is read directly from the cutoff that the processor publishes after each block. Tests
 * with several cases call SetUp() again between them, so that no filter memory or parameter value
 * carries over from one case to the next.
 */
#include <gtest/gtest.h>

#include "SW1AudioProcessor.h"
#include "Support/TemporaryHome.h"
#include "../Effects/AllocationCounter.h"
#include "../Effects/SignalMeasures.h"

using namespace SignalMeasures;

// SW-1's sound, rendered through the processor and measured, at 44.1 and 96 kHz.
class SW1Sound : public ::testing::TestWithParam<double>
{
protected:
    // Tests also call this by hand to swap in a new processor with default values. The temporary
    // home stays the same.
    void SetUp() override { processor = std::make_unique<SW1AudioProcessor>(); }
    void set (const char* id, float value) { setParameter (processor->apvts, id, value); }
    void prepare (int blockSize = 512) { processor->prepareToPlay (rate(), blockSize); }
    double rate() const { return GetParam(); }
    // Converts a length in seconds to samples: 0.5 gives 22050 at 44.1 kHz and 48000 at 96 kHz.
    int seconds (double length) const { return (int) (length * rate()); }
    Signal renderMono (const Signal& input, int blockSize = 512) { return render (*processor, { input }, blockSize).front(); }

    /** The cutoff the processor publishes after each block of blockSize samples. */
    std::vector<float> cutoffTrack (const Signal& input, int blockSize)
    {
        std::vector<float> track;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // Whole blocks only: a remainder shorter than blockSize is left out. Two seconds at 44.1
        // kHz are 88200 samples, which makes 1378 blocks of 64.
        for (size_t start = 0; start + (size_t) blockSize <= input.size(); start += (size_t) blockSize)
        {
            for (int channel = 0; channel < 2; ++channel)
                buffer.copyFrom (channel, 0, input.data() + start, blockSize);
            processor->processBlock (buffer, midi);
            track.push_back (processor->currentCutoff.load());
        }
        return track;
    }

    // Declared before the processor, so the temporary home is there before the processor is made
    // and is still there when it is destroyed.
    ScopedTemporaryHome home;
    std::unique_ptr<SW1AudioProcessor> processor;
};

TEST_P (SW1Sound, GainAtTheCutoffFollowsTypeAndSlope)
{
    // Resonance 0.3 is a Q of 4.695: low and high pass ring up by Q per stage;
    // band pass keeps a unity peak per stage and the notch nulls its centre.
    struct Case { int type; int slope; double expectedDb; };
    // One stage gives 20 log10 (4.695) = 13.43 dB and two give twice that. Resonance is not set
    // here, so the figures hold for its default of 0.3.
    const Case cases[] {
        { 0, 0, 13.43 }, { 0, 1, 26.87 }, { 2, 0, 13.43 }, { 2, 1, 26.87 },
        { 1, 0, 0.0 }, { 1, 1, 0.0 }, { 3, 0, -200.0 }, { 3, 1, -200.0 },
    };
    for (const auto& c : cases)
    {
        SetUp();
        set ("filterType", (float) c.type);
        set ("slope", (float) c.slope);
        set ("cutoff", 1000.0f);
        prepare();
        // The quiet input leaves room for the resonance: 26.87 dB is a factor of about 22, which
        // lifts 0.01 to 0.22.
        const auto output = renderMono (sine (1000.0, rate(), seconds (1.0), 0.01f));
        // The first half second is skipped, because a resonant filter needs time to ring up to its
        // steady level.
        const auto gainDb = decibels (amplitudeAt (output, 1000.0, rate(), (size_t) seconds (0.5)) / 0.01);
        // The -200 merely marks a null. A measured notch never gets that deep, so anything under
        // -40 dB passes.
        if (c.expectedDb < -100.0)
            EXPECT_LT (gainDb, -40.0) << "type " << c.type << " slope " << c.slope;
        else
            EXPECT_NEAR (gainDb, c.expectedDb, 0.3) << "type " << c.type << " slope " << c.slope;
    }

    // Away from the centre the band pass falls and the notch passes.
    for (const auto type : { 1, 3 })
    {
        // Slope stays at its default of two stages. Two octaves from the centre each band pass
        // stage takes off about 25 dB, so both together clear the -30 dB limit and one alone would
        // not.
        SetUp();
        set ("filterType", (float) type);
        set ("cutoff", 1000.0f);
        prepare();
        const auto output = renderMono (sine (4000.0, rate(), seconds (0.5), 0.01f));
        const auto gainDb = decibels (amplitudeAt (output, 4000.0, rate(), (size_t) seconds (0.2)) / 0.01);
        if (type == 1)
            EXPECT_LT (gainDb, -30.0);
        else
            EXPECT_NEAR (gainDb, 0.0, 0.5);
    }
}

TEST_P (SW1Sound, LfoSweepsAtItsRateInItsShape)
{
    // Depth 0.5 sweeps 18 semitones (1.5 octaves) either way of 1 kHz.
    const auto blockSize = 64;
    for (const auto shape : { 0, 1, 2, 3, 4, 5 })
    {
        SetUp();
        set ("lfoShape", (float) shape);
        set ("lfoRate", 2.0f);
        set ("lfoDepth", 0.5f);
        set ("cutoff", 1000.0f);
        prepare (blockSize);
        // Silence keeps the envelope at rest, so the LFO alone moves the cutoff. Small blocks
        // matter, as there is one reading per block: about 345 per cycle at 44.1 kHz.
        const auto track = cutoffTrack (Signal ((size_t) seconds (2.0), 0.0f), blockSize);

        std::vector<float> octaves;
        // In octaves the sweep is symmetrical: -1.5 is about 354 Hz and +1.5 about 2828 Hz.
        for (auto cutoff : track)
            octaves.push_back (std::log2 (cutoff / 1000.0f));
        const auto [low, high] = std::minmax_element (octaves.begin(), octaves.end());

        if (shape == 5)
        {
            // Stepped: a new random value per period, held in between.
            int steps = 0;
            // Four periods have three changes between them, or four when one more falls just
            // inside the track. Differences up to 1.0e-6 count as held. Random values need not
            // reach the ends, so this shape skips the range checks below.
            for (size_t i = 1; i < octaves.size(); ++i)
                steps += std::abs (octaves[i] - octaves[i - 1]) > 1.0e-6f ? 1 : 0;
            EXPECT_GE (steps, 3) << "S&H";
            EXPECT_LE (steps, 4) << "S&H";
            EXPECT_GE (*low, -1.5f);
            EXPECT_LE (*high, 1.5f);
            continue;
        }

        EXPECT_NEAR (*low, -1.5f, 0.05f) << "shape " << shape;
        EXPECT_NEAR (*high, 1.5f, 0.05f) << "shape " << shape;

        // Two cycles a second: four cycles in two seconds, counted at the rising middle.
        int risingCrossings = 0;
        for (size_t i = 1; i < octaves.size(); ++i)
            risingCrossings += octaves[i - 1] < 0.0f && octaves[i] >= 0.0f ? 1 : 0;
        // One cycle of tolerance, since a crossing right at the start or the end of the track may
        // go uncounted.
        EXPECT_NEAR (risingCrossings, 4, 1) << "shape " << shape;

        if (shape == 4)
        {
            const auto atEnds = std::count_if (octaves.begin(), octaves.end(), [] (float o) { return std::abs (std::abs (o) - 1.5f) < 1.0e-4f; });
            EXPECT_GE (atEnds, (long) octaves.size() - 2) << "a square sits at its two ends";
        }
        if (shape == 1)
        {
            // Straight lines in octaves: the steps between blocks are all the same size.
            const auto step = 4.0f * 1.5f * 2.0f * (float) blockSize / (float) rate();
            int straight = 0;
            for (size_t i = 1; i < octaves.size(); ++i)
                straight += std::abs (std::abs (octaves[i] - octaves[i - 1]) - step) < 0.01f ? 1 : 0;
            // Not every step can match: a block that contains a turning point goes partly up and
            // partly down.
            EXPECT_GT (straight, (int) octaves.size() * 9 / 10);
        }
    }
}

TEST_P (SW1Sound, EnvelopeOpensTheFilterAndLetsItClose)
{
    set ("cutoff", 300.0f);
    set ("envAmount", 1.0f);
    set ("envAttack", 5.0f);
    set ("envRelease", 100.0f);
    prepare (64);

    // Half a second of tone, then one and a half seconds of silence, so a single track shows the
    // filter both opening and closing.
    Signal burst ((size_t) seconds (2.0), 0.0f);
    const auto tone = sine (3000.0, rate(), seconds (0.5), 0.5f);
    std::copy (tone.begin(), tone.end(), burst.begin());
    const auto track = cutoffTrack (burst, 64);
    const auto blocksPerSecond = rate() / 64.0;

    // A 0.5 peak follows to sqrt (0.5) of the four octaves: about 7.1 times the cutoff.
    const auto during = track[(size_t) (0.4 * blocksPerSecond)];
    EXPECT_NEAR (during / 300.0f, std::exp2 (4.0f * std::sqrt (0.5f)), 1.5f);
    // By the end of the silence the cutoff has to be back below 315 Hz.
    EXPECT_LT (track.back(), 300.0f * 1.05f);

    // Audibly: the 3 kHz tone through a 300 Hz low pass comes through while the envelope opens it.
    set ("envAmount", 0.0f);
    prepare();
    // Both renders use the same tone and differ in the envelope amount alone, so their ratio is
    // the envelope's own effect.
    const auto closed = renderMono (tone);
    set ("envAmount", 1.0f);
    prepare();
    const auto opened = renderMono (tone);
    EXPECT_GT (decibels (amplitudeAt (opened, 3000.0, rate(), (size_t) seconds (0.2))
                         / amplitudeAt (closed, 3000.0, rate(), (size_t) seconds (0.2))), 30.0);

    // A negative amount closes it below the cutoff.
    set ("cutoff", 2000.0f);
    set ("envAmount", -1.0f);
    prepare (64);
    const auto down = cutoffTrack (tone, 64);
    // The same 2.83 octaves downwards would be 2000 / 7.1, about 282 Hz. The limit of 400 Hz
    // leaves some margin.
    EXPECT_LT (down[(size_t) (0.4 * blocksPerSecond)], 2000.0f / 5.0f);
}

TEST_P (SW1Sound, MixZeroIsTheDryInputTimesTheOutputGain)
{
    set ("mix", 0.0f);
    set ("output", -6.0f);
    // A strong drive shows that the dry path goes round the saturation as well as the filter.
    set ("drive", 12.0f);
    prepare();
    const auto input = sine (440.0, rate(), seconds (0.2), 0.7f);
    const auto output = renderMono (input);
    const auto gain = juce::Decibels::decibelsToGain (-6.0f);
    // Comparing sample by sample also catches a delay in the dry path. ASSERT_NEAR stops at the
    // first mismatch and spares thousands of repeated messages.
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (output[i], input[i] * gain, 1.0e-6f) << i;
}

TEST_P (SW1Sound, ExtremesStayFiniteAndTailsHoldNoSubnormals)
{
    // Everything is pushed up at once: the LFO and the envelope ask for more than a cutoff that is
    // already at 20 kHz, near half the sample rate at 44.1 kHz, and the input peaks at ten times
    // full scale.
    set ("resonance", 1.0f);
    set ("drive", 24.0f);
    set ("cutoff", 20000.0f);
    set ("lfoDepth", 1.0f);
    set ("lfoRate", 20.0f);
    set ("lfoShape", 5.0f);
    set ("envAmount", 1.0f);
    set ("output", 24.0f);
    prepare();
    const auto loud = renderMono (sine (5000.0, rate(), seconds (1.0), 10.0f));
    EXPECT_TRUE (allFinite (loud));

    // A resonant ring decaying into a long silence.
    SetUp();
    set ("resonance", 1.0f);
    set ("cutoff", 60.0f);
    prepare();
    // Eight seconds give the ring time to fade to extremely small values. Subnormal numbers would
    // appear there, and they can slow processing down badly on many processors.
    Signal click ((size_t) seconds (8.0), 0.0f);
    click[10] = 1.0f;
    const auto tail = renderMono (click);
    EXPECT_TRUE (allFinite (tail));
    EXPECT_FALSE (hasSubnormal (tail));
}

TEST_P (SW1Sound, PreparedProcessingAllocatesNothing)
{
    prepare (512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    const auto input = sine (330.0, rate(), 512, 0.5f);

    // Counting starts after prepare(), the buffers and the sine, all of which may allocate. From
    // here on the loop must not.
    ScopedAllocationCount allocations;
    for (int block = 0; block < 12; ++block)
    {
        // setValue() takes normalised values, so index 2 of four types is 2/3. Twelve blocks go
        // through the four types three times and the six shapes twice, so switching while running
        // is covered too.
        processor->apvts.getParameter ("filterType")->setValue ((float) (block % 4) / 3.0f);
        processor->apvts.getParameter ("lfoShape")->setValue ((float) (block % 6) / 5.0f);
        processor->apvts.getParameter ("envAttack")->setValue ((float) (block % 3) / 2.0f);
        // processBlock() works in place, so the input has to be copied in again for each block.
        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom (channel, 0, input.data(), 512);
        processor->processBlock (buffer, midi);
    }
    EXPECT_EQ (allocations.getCount(), 0u);
}

// The suffix becomes part of the test name, where GoogleTest accepts no dots, hence the cast to
// int: "44100Hz".
INSTANTIATE_TEST_SUITE_P (Rates, SW1Sound, ::testing::Values (44100.0, 96000.0),
                          [] (const auto& testInfo) { return std::to_string ((int) testInfo.param) + "Hz"; });
