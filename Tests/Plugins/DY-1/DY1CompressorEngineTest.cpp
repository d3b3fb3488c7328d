/*
 * Renders synthetic signals through DY1CompressorEngine and derives level, gain and timing from
 * the output samples. Each test fills a Settings, builds input with the generators and hands both
 * to a Render, which owns a freshly prepared engine and keeps the output for the level helpers to
 * read. The parameterised suites compare those readings with tables of expected values, mostly
 * over a stretch late enough for the envelope or filter to have settled. The meter test calls the
 * engine directly, because it checks how far a meter moves in one block.
 */
#include <gtest/gtest.h>

#include "DY1CompressorEngine.h"

#include <cmath>
#include <vector>

// The compressor measured on rendered signals: levels in dBFS of peaks and
// RMS over settled stretches, time constants from the rendered gain.
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr float pi = 3.14159265358979f;

    // Takes a magnitude: zero gives minus infinity and a negative value gives NaN, so callers
    // rectify or take an RMS first.
    float toDb (float value) { return 20.0f * std::log10 (value); }
    float fromDb (float db) { return std::pow (10.0f, db / 20.0f); }

    // One engine with its output. The engine carries its envelope and filter state from block to
    // block, so a test that needs a fresh start makes a new Render.
    struct Render
    {
        DY1CompressorEngine engine;
        std::vector<float> left, right;
        DY1CompressorEngine::Meters meters;

        Render() { engine.prepare (sampleRate); }

        // Renders the signal through the engine in 512-sample blocks, optionally keyed.
        void run (std::vector<float> signalLeft, std::vector<float> signalRight, const DY1CompressorEngine::Settings& settings,
                  const std::vector<float>* keyLeft = nullptr, const std::vector<float>* keyRight = nullptr)
        {
            // The signals are taken by value and processed in place, so the caller's input
            // survives for comparison with the output. Only the left length bounds the loop, so
            // the right signal and the keys must be at least as long.
            left = std::move (signalLeft);
            right = std::move (signalRight);
            for (size_t start = 0; start < left.size(); start += 512)
            {
                // The last block may be short: 48000 samples make 93 full blocks and one of 384.
                const auto count = (int) std::min<size_t> (512, left.size() - start);
                float* channels[] = { left.data() + start, right.data() + start };
                const float* keys[2] = { nullptr, nullptr };
                int numKeys = 0;
                if (keyLeft != nullptr)
                {
                    keys[0] = keyLeft->data() + start;
                    // A lone left key fills both pointers, while numKeys still tells the engine
                    // there is one.
                    keys[1] = (keyRight != nullptr ? keyRight : keyLeft)->data() + start;
                    numKeys = keyRight != nullptr ? 2 : 1;
                }
                // Overwritten by each block, so after the run the meters are those of the last
                // one.
                meters = engine.process (channels, 2, keys, numKeys, count, settings);
            }
        }
    };

    // At 1000 Hz a cycle is exactly 48 samples, so sample 12 falls on the crest and the sampled
    // peak equals the peak asked for.
    std::vector<float> sine (float frequency, float peak, int length)
    {
        std::vector<float> samples ((size_t) length);
        for (int i = 0; i < length; ++i)
            samples[(size_t) i] = peak * std::sin (2.0f * pi * frequency * (float) i / (float) sampleRate);
        return samples;
    }

    // Alternating +a, -a: the side-chain high-pass passes it at unity, so the
    // peak detector sees a constant level (no ripple) and the gain is exact.
    std::vector<float> nyquistKey (const std::vector<float>& amplitudes)
    {
        std::vector<float> samples (amplitudes.size());
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (i % 2 == 0 ? 1.0f : -1.0f) * amplitudes[i];
        return samples;
    }

    // Covers from up to but not including to; an all-zero stretch gives minus infinity.
    float peakDb (const std::vector<float>& samples, size_t from, size_t to)
    {
        float peak = 0.0f;
        for (auto i = from; i < to; ++i)
            peak = std::max (peak, std::abs (samples[i]));
        return toDb (peak);
    }

    // The range must not be empty, as its length is the divisor. The squares are summed in double
    // to keep rounding small over a whole second.
    float rmsDb (const std::vector<float>& samples, size_t from, size_t to)
    {
        double sum = 0.0;
        for (auto i = from; i < to; ++i)
            sum += (double) samples[i] * samples[i];
        return toDb ((float) std::sqrt (sum / (double) (to - from)));
    }

    // Samples from `from` until the gain reduction (of a DC signal of 1) first
    // reaches `fraction` of its way from `startDb` to `endDb`.
    double millisecondsToFraction (const std::vector<float>& gain, size_t from, float startDb, float endDb, float fraction)
    {
        // For an attack from 0 to 19 dB and a fraction of 0.632 the target is 12.01 dB; for the
        // release from 19 to 0 dB it is 6.99 dB.
        const auto targetDb = startDb + fraction * (endDb - startDb);
        for (auto i = from; i < gain.size(); ++i)
        {
            // The signal is 1, so the output sample is the gain itself, and the minus sign makes a
            // reduction positive.
            const auto reductionDb = -toDb (gain[i]);
            // The order of the two ends picks the direction of the crossing; equal ends match
            // neither side. The sample count is returned as milliseconds.
            if ((endDb > startDb && reductionDb >= targetDb) || (endDb < startDb && reductionDb <= targetDb))
                return (double) (i - from) * 1000.0 / sampleRate;
        }
        // Never reached. A negative time lies outside the callers' tolerances, so the expectation
        // fails.
        return -1.0;
    }
}

struct StaticCurveCase
{
    float thresholdDb, ratio, kneeDb, inputDb, expectedOutputDb;
};

class DY1StaticCurve : public ::testing::TestWithParam<StaticCurveCase> {};

// Settings not in the table keep the engine's defaults, so the expected levels also rely on those
// adding no makeup gain.
TEST_P (DY1StaticCurve, SettledSineComesOutAtTheCurvesLevel)
{
    const auto& c = GetParam();
    DY1CompressorEngine::Settings settings;
    settings.thresholdDb = c.thresholdDb;
    settings.ratio = c.ratio;
    settings.kneeDb = c.kneeDb;
    settings.attackMs = 0.1f;       // the envelope holds the peaks of the sine
    // A release far longer than the sine's 1 ms cycle keeps the gain almost still between crests;
    // a short one would let it ripple with the waveform and shift the measured peak.
    settings.releaseMs = 2000.0f;

    const auto length = (int) sampleRate;   // one second, measured over the last 100 ms
    Render render;
    render.run (sine (1000.0f, fromDb (c.inputDb), length), sine (1000.0f, fromDb (c.inputDb), length), settings);

    const auto from = (size_t) (length - 4800);
    EXPECT_NEAR (peakDb (render.left, from, (size_t) length), c.expectedOutputDb, 0.15f);
    EXPECT_NEAR (peakDb (render.right, from, (size_t) length), c.expectedOutputDb, 0.15f);
}

// Above the knee the output is T + (in - T) / R: -12 dB in is 6 dB over, loses 6 * 0.75 = 4.5 dB
// and leaves at -16.5. Inside the knee the reduction is (1 - 1/R) * (in - T + W/2)^2 / (2W): at
// -18 dB that is 0.75 * 9 / 12 = 0.5625.
INSTANTIATE_TEST_SUITE_P (ThresholdsRatiosAndKnees, DY1StaticCurve, ::testing::Values (
    //               T      R     W    in       out
    StaticCurveCase { -18.0f, 4.0f, 6.0f, -30.0f, -30.0f },
    StaticCurveCase { -18.0f, 4.0f, 6.0f, -21.0f, -21.0f },       // the knee's lower edge
    StaticCurveCase { -18.0f, 4.0f, 6.0f, -18.0f, -18.5625f },    // inside the knee
    StaticCurveCase { -18.0f, 4.0f, 6.0f, -12.0f, -16.5f },
    StaticCurveCase { -18.0f, 4.0f, 6.0f, 0.0f, -13.5f },
    StaticCurveCase { -18.0f, 1.0f, 6.0f, 0.0f, 0.0f },           // ratio 1 never reduces
    StaticCurveCase { -24.0f, 2.0f, 0.0f, -30.0f, -30.0f },       // hard knee
    StaticCurveCase { -24.0f, 2.0f, 0.0f, -24.0f, -24.0f },
    StaticCurveCase { -24.0f, 2.0f, 0.0f, -12.0f, -18.0f },
    StaticCurveCase { -10.0f, 20.0f, 0.0f, 0.0f, -9.5f },
    StaticCurveCase { -20.0f, 3.0f, 12.0f, -26.0f, -26.0f },
    StaticCurveCase { -20.0f, 3.0f, 12.0f, -20.0f, -21.0f },
    StaticCurveCase { -20.0f, 3.0f, 12.0f, -14.0f, -18.0f }));

// The attack is expected to match its setting, while the release has its own expected value, since
// auto release stretches it.
struct TimeCase
{
    float attackMs, releaseMs;
    bool autoRelease;
    double expectedReleaseMs;
};

class DY1TimeConstants : public ::testing::TestWithParam<TimeCase> {};

TEST_P (DY1TimeConstants, GainMovesWithTheSetAttackAndReleaseTimes)
{
    const auto& c = GetParam();
    DY1CompressorEngine::Settings settings;
    settings.thresholdDb = -20.0f;
    settings.ratio = 20.0f;
    // With a hard knee the whole 20 dB overshoot meets the full slope, which keeps the expected
    // reduction a simple product.
    settings.kneeDb = 0.0f;
    settings.attackMs = c.attackMs;
    settings.releaseMs = c.releaseMs;
    settings.autoRelease = c.autoRelease;

    // The key steps from -60 dB (below the threshold) to 0 dB and back; the
    // signal is DC 1.0, so the output is the applied gain itself.
    const auto stepOn = (size_t) (sampleRate * 0.1);
    // The key stays up for 1.5 s, 30 times the longest attack, so the reduction is complete before
    // the release is timed.
    const auto stepOff = stepOn + (size_t) (sampleRate * 1.5);
    const auto length = stepOff + (size_t) (sampleRate * 4.0);
    std::vector<float> amplitudes (length, fromDb (-60.0f));
    std::fill (amplitudes.begin() + (long) stepOn, amplitudes.begin() + (long) stepOff, 1.0f);
    const auto key = nyquistKey (amplitudes);

    Render render;
    render.run (std::vector<float> (length, 1.0f), std::vector<float> (length, 1.0f), settings, &key, &key);

    const auto fullReductionDb = 0.95f * 20.0f;   // slope 1 - 1/20 over 20 dB
    // About 0.632, the part of the way an exponential covers in one time constant, here measured
    // in decibels.
    const auto oneTimeConstant = 1.0f - std::exp (-1.0f);

    // The fixed 0.05 ms allows for timing in whole samples of about 0.02 ms, which matters most
    // for the 1 ms attack.
    EXPECT_NEAR (millisecondsToFraction (render.left, stepOn, 0.0f, fullReductionDb, oneTimeConstant), c.attackMs, c.attackMs * 0.03 + 0.05);
    // The last sample under the loud key: the release timing starts from this full reduction of 19
    // dB.
    EXPECT_NEAR (-toDb (render.left[stepOff - 1]), fullReductionDb, 0.05f);
    EXPECT_NEAR (millisecondsToFraction (render.left, stepOff, fullReductionDb, 0.0f, oneTimeConstant), c.expectedReleaseMs, c.expectedReleaseMs * 0.05);
}

INSTANTIATE_TEST_SUITE_P (AttackReleaseAndAutoRelease, DY1TimeConstants, ::testing::Values (
    TimeCase { 1.0f, 20.0f, false, 20.0 },
    TimeCase { 10.0f, 120.0f, false, 120.0 },
    TimeCase { 50.0f, 500.0f, false, 500.0 },
    // A sustained reduction above 6 dB releases four times slower.
    TimeCase { 10.0f, 120.0f, true, 480.0 }));

// Each case has its own tolerance, widest where the attenuation is deepest.
struct HighPassCase
{
    float cutoffHz, frequencyHz, expectedGainDb, toleranceDb;
};

class DY1SidechainHighPass : public ::testing::TestWithParam<HighPassCase> {};

TEST_P (DY1SidechainHighPass, ListenOutputShowsTheFiltersResponse)
{
    const auto& c = GetParam();
    DY1CompressorEngine::Settings settings;
    settings.sidechainHighPassHz = c.cutoffHz;
    settings.listen = true;
    settings.makeupDb = 12.0f;   // listening ignores makeup and mix
    settings.mix = 0.3f;

    const auto length = (int) sampleRate * 2;
    const auto input = sine (c.frequencyHz, 0.5f, length);
    Render render;
    render.run (input, input, settings);

    // The first second is left out so that the filter's starting transient has died away.
    const auto from = (size_t) sampleRate;
    // The difference cancels the sine's own level. The window is exactly one second and the
    // frequencies are whole hertz, so it holds whole cycles and the filter's phase shift does not
    // disturb the RMS.
    const auto gainDb = rmsDb (render.left, from, (size_t) length) - rmsDb (input, from, (size_t) length);
    EXPECT_NEAR (gainDb, c.expectedGainDb, c.toleranceDb);
}

// Expected gains follow -10 log10 (1 + (cutoff / frequency)^4): an octave below the cutoff gives
// 10 log10 (17) = 12.3 dB of loss, two octaves 10 log10 (257) = 24.1 dB.
INSTANTIATE_TEST_SUITE_P (SecondOrderButterworth, DY1SidechainHighPass, ::testing::Values (
    HighPassCase { 100.0f, 25.0f, -24.1f, 0.3f },    // two octaves below: 12 dB per octave
    HighPassCase { 100.0f, 50.0f, -12.3f, 0.2f },
    HighPassCase { 100.0f, 100.0f, -3.0f, 0.1f },
    HighPassCase { 100.0f, 800.0f, 0.0f, 0.05f },
    HighPassCase { 500.0f, 250.0f, -12.3f, 0.2f },
    HighPassCase { 500.0f, 500.0f, -3.0f, 0.1f },
    HighPassCase { 20.0f, 1000.0f, 0.0f, 0.02f }));

TEST (DY1CompressorEngine, StereoLinkReducesBothChannelsByTheLouderKey)
{
    const auto length = (int) sampleRate;
    const auto loud = sine (1000.0f, fromDb (-6.0f), length);
    const auto quiet = sine (1000.0f, fromDb (-40.0f), length);
    const auto from = (size_t) (length - 4800);

    for (const auto linked : { true, false })
    {
        // Threshold and ratio stay at the engine's defaults, so changing those defaults changes
        // the levels expected below.
        DY1CompressorEngine::Settings settings;
        settings.stereoLink = linked;
        settings.kneeDb = 0.0f;
        settings.attackMs = 0.1f;
        settings.releaseMs = 2000.0f;

        Render render;
        render.run (loud, quiet, settings);

        // -6 dB over a -18 dB threshold at 4:1: 9 dB of reduction.
        EXPECT_NEAR (peakDb (render.left, from, (size_t) length), -15.0f, 0.15f) << "linked " << linked;
        // Linked, the quiet channel takes the loud one's 9 dB and drops from -40 to -49 dB;
        // unlinked, it stays below the threshold and is untouched.
        EXPECT_NEAR (peakDb (render.right, from, (size_t) length), linked ? -49.0f : -40.0f, 0.15f) << "linked " << linked;
    }
}

TEST (DY1CompressorEngine, ExternalKeyControlsTheGain)
{
    const auto length = (int) sampleRate;
    const auto signal = sine (1000.0f, fromDb (-30.0f), length);   // below the threshold by itself
    const auto key = sine (1000.0f, fromDb (-6.0f), length);
    DY1CompressorEngine::Settings settings;
    settings.kneeDb = 0.0f;
    settings.attackMs = 0.1f;
    settings.releaseMs = 2000.0f;

    Render render;
    // The key is 12 dB over the default threshold, so the 9 dB it causes takes the signal from -30
    // to -39 dB.
    render.run (signal, signal, settings, &key, &key);
    EXPECT_NEAR (peakDb (render.left, (size_t) (length - 4800), (size_t) length), -39.0f, 0.15f);
    EXPECT_NEAR (render.meters.gainReductionDb, 9.0f, 0.2f);
}

TEST (DY1CompressorEngine, BypassAndDryMixPassTheInputUnchanged)
{
    const auto length = 48000;
    const auto input = sine (440.0f, 0.9f, length);

    DY1CompressorEngine::Settings bypassed;
    bypassed.bypass = true;
    bypassed.makeupDb = 12.0f;
    Render bypassRender;
    bypassRender.run (input, input, bypassed);
    // Compared exactly, sample by sample: even a rounding error from a gain stage would fail, and
    // so would the 12 dB of makeup.
    EXPECT_EQ (bypassRender.left, input);

    DY1CompressorEngine::Settings dry;
    dry.mix = 0.0f;
    // The 0.9 peak is about 39 dB above this threshold, so the reduction on the meter is far past
    // 10 dB although none is heard.
    dry.thresholdDb = -40.0f;
    Render dryRender;
    dryRender.run (input, input, dry);
    EXPECT_EQ (dryRender.left, input);
    EXPECT_GT (dryRender.meters.gainReductionDb, 10.0f);   // the meter still shows what would be applied
}

TEST (DY1CompressorEngine, MetersRiseAndFallPerBlock)
{
    DY1CompressorEngine engine;
    engine.prepare (sampleRate);

    std::vector<float> block (512, 0.5f);
    // Flipping one sign leaves the peak magnitude at 0.5.
    block[0] = -0.5f;
    float* channels[] = { block.data(), block.data() };
    DY1CompressorEngine::Settings bypassed;
    bypassed.bypass = true;

    // Bypassed: 40 % of the way per block.
    auto meters = engine.process (channels, 1, nullptr, 0, 512, bypassed);
    // From the -60 dB floor towards -6.02 dB: -60 + 0.4 * 53.98 = -38.4 dB.
    EXPECT_NEAR (meters.inputDb, -60.0f + 0.4f * (60.0f + toDb (0.5f)), 0.01f);

    // Preparing again puts the meter back at -60 dB; otherwise the rise would start from -38.4 and
    // end near -19 dB.
    engine.prepare (sampleRate);
    std::fill (block.begin(), block.end(), 0.5f);
    meters = engine.process (channels, 1, nullptr, 0, 512, DY1CompressorEngine::Settings());
    EXPECT_NEAR (meters.inputDb, -27.6f, 0.05f);   // rising: 60 % of the way

    const auto afterRise = meters.inputDb;
    meters = engine.process (channels, 1, nullptr, 0, 0, DY1CompressorEngine::Settings());
    // With no samples the meter heads for the floor: -27.6 - 0.1 * 32.4 = -30.85 dB.
    EXPECT_NEAR (meters.inputDb, afterRise + 0.1f * (-60.0f - afterRise), 0.01f);   // an empty block falls by 10 %
}
