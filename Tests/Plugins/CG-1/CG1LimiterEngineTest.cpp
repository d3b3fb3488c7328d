/*
 * Feeds synthetic signals through LimiterEngine and checks audio, gain and meters against figures
 * worked out by hand. A Signal is a function of channel and absolute sample index. Render turns it
 * into an input buffer, runs the engine in place on a copy, and keeps engine, meters and position
 * from one run to the next, so a second run continues the first. Settings start from the
 * LimiterSettings defaults and change just the fields a test is about. The engine has to be
 * prepared before it processes, which Render does on construction; the last test drives a bare
 * engine to cover the unprepared states.
 */
#include "LimiterEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using CG1::LimiterEngine;
using CG1::LimiterMeters;
using CG1::LimiterSettings;

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;

    using Signal = std::function<float (int channel, int sample)>;

    // A non-zero channelOffset shifts the right channel by that many samples, so the two channels
    // carry different values and a mix-up between them would show. With 0 both channels are
    // identical.
    Signal sine (float peak, double frequency, int channelOffset = 0)
    {
        return [=] (int channel, int sample)
        {
            return peak * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency
                                            * (sample + channel * channelOffset) / sampleRate);
        };
    }

    // The generator sits behind a shared pointer because the lambda's call operator is const and
    // std::function needs a copyable target. Copies of the Signal therefore advance one common
    // generator. The fixed seed makes the sequence repeatable; the index is ignored, so the two
    // channels get different values.
    Signal noise (float peak)
    {
        return [peak, random = std::make_shared<juce::Random> (42)] (int, int)
        {
            return peak * (2.0f * random->nextFloat() - 1.0f);
        };
    }

    // Sample 0 is an impulse too, since 0 % spacing is 0. The height may be negative, which tests
    // the limiter on the other polarity.
    Signal impulses (float height, int spacing)
    {
        return [=] (int, int sample) { return sample % spacing == 0 ? height : 0.0f; };
    }

    Signal silence() { return [] (int, int) { return 0.0f; }; }

    /** Feeds a signal through the engine in blocks and keeps what came out. */
    struct Render
    {
        LimiterEngine engine;
        LimiterMeters meters;
        juce::AudioBuffer<float> input, output;
        std::vector<float> gain;   // the gain state after every sample, with one-sample blocks

        explicit Render (int numChannels = 2) : channels (numChannels) { engine.prepare (sampleRate); }

        // Renders the next numSamples of the signal. Input, output and gain are replaced on each
        // run, while engine state, meters and start carry over; tests rely on this to play a loud
        // passage and then silence.
        void run (const Signal& signal, int numSamples, const LimiterSettings& settings, int block = blockSize)
        {
            input.setSize (channels, numSamples);
            output.setSize (channels, numSamples);
            // The signal is evaluated at start + i, not i, so a sine keeps its phase across runs.
            for (int channel = 0; channel < channels; ++channel)
                for (int i = 0; i < numSamples; ++i)
                    input.setSample (channel, i, signal (channel, start + i));
            // The engine overwrites the buffer it is given, so it works on a copy and the input
            // stays available for comparison.
            output.makeCopyOf (input);

            gain.clear();
            for (int offset = 0; offset < numSamples; offset += block)
            {
                // The last block may be shorter: 4410 samples in blocks of 512 make eight full
                // blocks and one of 314.
                const auto count = std::min (block, numSamples - offset);
                engine.process (output.getWritePointer (0, offset),
                                channels > 1 ? output.getWritePointer (1, offset) : nullptr,
                                count, settings, meters);
                // One entry is added per block, so gain can be indexed by sample only when run was
                // called with a block of 1.
                gain.push_back (engine.getCurrentGain());
            }
            start += numSamples;
        }

        // Largest absolute sample from the given position to the end. A non-zero start skips the
        // stretch in which the gain is still settling.
        float peak (int channel, int from = 0) const
        {
            return output.getMagnitude (channel, from, output.getNumSamples() - from);
        }

        int channels;
        // Absolute index of the next sample to render; it grows by numSamples after each run.
        int start = 0;
    };

    float db (float gain) { return juce::Decibels::gainToDecibels (gain); }
    float gainOf (float decibels) { return juce::Decibels::decibelsToGain (decibels); }

    // Applies the change to a default-constructed LimiterSettings, so fields the lambda leaves
    // alone keep the engine's defaults.
    LimiterSettings settingsWith (std::function<void (LimiterSettings&)> change)
    {
        LimiterSettings settings;
        change (settings);
        return settings;
    }
}

TEST (LimiterEngine, LookaheadIsFiveMillisecondsAndAtLeastOneSample)
{
    const std::pair<double, int> cases[] = {
        { 44100.0, 221 }, { 48000.0, 240 }, { 88200.0, 441 }, { 96000.0, 480 }, { 100.0, 1 }, { 150.0, 1 }, { 1.0, 1 },
    };

    for (const auto& [rate, expected] : cases)
    {
        LimiterEngine engine;
        EXPECT_EQ (engine.prepare (rate), expected) << rate << " Hz";
        EXPECT_EQ (engine.getLookaheadSamples(), expected);
    }
}

// Covers the ways a peak could get past the gain stage: extra input gain, a fast release, no knee,
// no look-ahead, isolated impulses and a threshold above the ceiling. The bound has to hold from
// the first sample on, so the whole render is measured.
TEST (LimiterEngine, OutputNeverRisesAboveTheCeilingOnHotSignals)
{
    struct Case
    {
        const char* name;
        Signal signal;
        LimiterSettings settings;
    };

    const Case cases[] = {
        { "sine +12 dB, defaults", sine (4.0f, 997.0), {} },
        { "sine +12 dB, input gain +24 dB", sine (4.0f, 997.0), settingsWith ([] (auto& s) { s.inputGainDb = 24.0f; }) },
        { "low sine +6 dB, fast release", sine (2.0f, 41.0), settingsWith ([] (auto& s) { s.releaseMs = 1.0f; }) },
        { "noise +10 dB, brickwall", noise (3.2f), settingsWith ([] (auto& s) { s.kneeDb = 0.0f; s.ceilingDb = -0.1f; s.autoRelease = false; }) },
        { "noise +10 dB, look-ahead off", noise (3.2f), settingsWith ([] (auto& s) { s.lookahead = false; }) },
        { "impulses x8, ceiling -3 dB", impulses (8.0f, 977), settingsWith ([] (auto& s) { s.ceilingDb = -3.0f; }) },
        { "impulses x8, stereo link off", impulses (-8.0f, 301), settingsWith ([] (auto& s) { s.stereoLink = false; }) },
        { "sine, threshold above ceiling", sine (1.5f, 440.0, 7), settingsWith ([] (auto& s) { s.thresholdDb = 0.0f; s.ceilingDb = -3.0f; }) },
    };

    for (const auto& testCase : cases)
    {
        Render render;
        // One second of signal from a new Render, so no gain reduction is left over from the case
        // before.
        render.run (testCase.signal, 44100, testCase.settings);
        // The small factor on the limit below absorbs float rounding in the decibel conversion and
        // is far too small to hide an audible overshoot.
        const auto ceiling = gainOf (testCase.settings.ceilingDb);

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_LE (render.peak (channel), ceiling * 1.000001f) << testCase.name << ", channel " << channel;
    }
}

// Checks the static curve with a level that does not change. With the defaults, 0 dBFS is 1 dB
// over the -1 dB threshold and halfway through the 2 dB knee, so half the overshoot is removed and
// -0.5 dB comes out.
TEST (LimiterEngine, SteadySineIsReducedByTheGainComputer)
{
    // Peak level in, expected output peak: the soft knee lies wholly above the
    // threshold, a peak a knee or more above it lands on the threshold, and
    // the ceiling catches what lands above it.
    struct Case
    {
        const char* name;
        float inputPeakDb;
        LimiterSettings settings;
        float expectedOutputDb;
    };

    // Input gain counts before the threshold and output gain after it: -6 dB with +6 dB input gain
    // reaches the limiter at 0 dB and lands on -3 dB, while 0 dB limited to -1 dB leaves at -7 dB
    // with -6 dB output gain.
    const Case cases[] = {
        { "defaults, 0 dBFS: half the 1 dB overshoot inside the 2 dB knee", 0.0f, {}, -0.5f },
        { "defaults, -2 dBFS: below the threshold", -2.0f, {}, -2.0f },
        { "knee 0, 7 dB over", -3.0f, settingsWith ([] (auto& s) { s.thresholdDb = -10.0f; s.kneeDb = 0.0f; }), -10.0f },
        { "knee 6, 12 dB over", -6.0f, settingsWith ([] (auto& s) { s.thresholdDb = -18.0f; s.kneeDb = 6.0f; }), -18.0f },
        { "knee 6, 3 dB over (t = 0.5)", -15.0f, settingsWith ([] (auto& s) { s.thresholdDb = -18.0f; s.kneeDb = 6.0f; }), -16.5f },
        { "input gain +6 dB, knee 0", -6.0f, settingsWith ([] (auto& s) { s.inputGainDb = 6.0f; s.thresholdDb = -3.0f; s.kneeDb = 0.0f; }), -3.0f },
        { "output gain -6 dB after the limiter", 0.0f, settingsWith ([] (auto& s) { s.outputGainDb = -6.0f; s.kneeDb = 0.0f; }), -7.0f },
        { "threshold above ceiling: hard clip", -1.0f, settingsWith ([] (auto& s) { s.thresholdDb = 0.0f; s.ceilingDb = -3.0f; }), -3.0f },
    };

    for (const auto& testCase : cases)
    {
        Render render;
        render.run (sine (gainOf (testCase.inputPeakDb), 1000.0), 22050, testCase.settings);
        // Only the second quarter of a second is measured, after the gain has settled. A 1 kHz
        // cycle lasts 44.1 samples, so the 221-sample window spans about five cycles and the gain
        // barely moves between peaks.
        EXPECT_NEAR (db (render.peak (0, 11025)), testCase.expectedOutputDb, 0.02f) << testCase.name;
    }
}

// A peak of -1 dB stays under the 0 dB threshold, so the gain computer has nothing to do and the
// -3 dB ceiling is kept by clipping alone. Clipping must not appear in the gain or in the
// reduction meter.
TEST (LimiterEngine, ThresholdAboveCeilingClipsWithoutGainReduction)
{
    Render render;
    render.run (sine (gainOf (-1.0f), 1000.0), 8192,
                settingsWith ([] (auto& s) { s.thresholdDb = 0.0f; s.ceilingDb = -3.0f; }));
    EXPECT_FLOAT_EQ (render.engine.getCurrentGain(), 1.0f);
    EXPECT_FLOAT_EQ (render.meters.gainReductionHoldDb.load(), 0.0f);
}

// At 0.25, about -12 dB, the gain stays at unity and the output can be compared sample by sample
// with the shifted input. The right channel runs 3 samples ahead, so swapped channels would fail.
TEST (LimiterEngine, LookaheadDelaysTheAudioByItsLength)
{
    for (const bool lookahead : { true, false })
    {
        Render render;
        const auto settings = settingsWith ([lookahead] (auto& s) { s.lookahead = lookahead; });
        render.run (sine (0.25f, 1234.0, 3), 4096, settings);   // well below the threshold

        const int delay = lookahead ? 221 : 0;
        // The comparison starts at the delay, because earlier output samples precede the first
        // input sample.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = delay; i < 4096; i += 37)
                ASSERT_FLOAT_EQ (render.output.getSample (channel, i), render.input.getSample (channel, i - delay))
                    << "look-ahead " << lookahead << ", sample " << i;
    }
}

TEST (LimiterEngine, ReductionStartsBeforeTheDelayedPeakArrives)
{
    // A single loud sample: with look-ahead the gain is already down when it
    // leaves the delay, so it is not clipped; without, the gain stays down for
    // the window's length after it.
    Render render (1);
    // Silence up to sample 500, then a quiet 0.1 with the single spike at sample 1000. The quiet
    // part needs no reduction of its own, so any gain below 1 comes from the spike.
    const auto spike = [] (int, int sample) { return sample == 1000 ? 4.0f : (sample > 500 ? 0.1f : 0.0f); };
    render.run (spike, 2000, {});

    const auto ceiling = gainOf (-0.3f);
    // The spike enters at 1000 and leaves the 221-sample delay at 1221.
    const auto spikeOut = render.output.getSample (0, 1000 + 221);
    EXPECT_LT (std::abs (spikeOut), ceiling);
    // Landed near the threshold (4 is 13 dB over it, beyond the knee); the
    // release has taken its first step as the spike left the window.
    EXPECT_NEAR (spikeOut, gainOf (-1.0f), 0.01f);

    // Blocks of one sample make gain[i] the gain after sample i. Without look-ahead the spike
    // occupies the window from 1000 to 1220, so 1221 is the first sample at which the gain may
    // rise.
    Render direct (1);
    direct.run (spike, 2000, settingsWith ([] (auto& s) { s.lookahead = false; s.autoRelease = false; s.releaseMs = 1.0f; }), 1);
    // The spike of 4 is about 13 dB over the threshold, which calls for a gain of about 0.22.
    EXPECT_LT (direct.gain[1000 + 220], 0.3f) << "the window still holds the spike";
    for (int i = 1000; i <= 1000 + 220; ++i)
        ASSERT_EQ (direct.gain[(size_t) i], direct.gain[1000]) << "held for exactly the window's 221 samples, at " << i;
    EXPECT_GT (direct.gain[1000 + 221], direct.gain[1000 + 220]) << "released as the spike leaves the window";
    // With a release of 1 ms, or 44.1 samples, 400 samples are about nine time constants, so the
    // gain is practically back at 1.
    EXPECT_GT (direct.gain[1000 + 221 + 400], 0.9f) << "the release has begun after the window";
}

// The left channel is silent and the right one peaks at 2. Unlinked, the gain ignores the right
// channel, which then meets only the ceiling clip. Linked, the same signal is about 7 dB over the
// -1 dB threshold and pulls the gain to roughly 0.45.
TEST (LimiterEngine, StereoLinkOffLetsTheLeftChannelAloneDriveTheGain)
{
    Render render;
    const auto rightOnly = [] (int channel, int sample) { return channel == 1 ? 2.0f * (float) std::sin (sample * 0.1) : 0.0f; };
    render.run (rightOnly, 8192, settingsWith ([] (auto& s) { s.stereoLink = false; }));

    EXPECT_FLOAT_EQ (render.engine.getCurrentGain(), 1.0f);
    EXPECT_NEAR (render.peak (1, 4096), gainOf (-0.3f), 1.0e-6f) << "hard-clipped at the ceiling";
    EXPECT_FLOAT_EQ (render.meters.gainReductionDb.load(), 0.0f);

    Render linked;
    linked.run (rightOnly, 8192, {});
    EXPECT_LT (linked.engine.getCurrentGain(), 0.5f);
}

// Samples must match exactly and at the same index, so bypass adds neither gain nor look-ahead
// delay. The detector still runs: a peak of 2 with 6 dB input gain is about 13 dB over the
// threshold. The output meter shows the 2.0 that really leaves.
TEST (LimiterEngine, BypassPassesTheInputUntouchedWhileTheMetersMove)
{
    Render render;
    render.run (sine (2.0f, 500.0, 11), 8192, settingsWith ([] (auto& s) { s.bypass = true; s.inputGainDb = 6.0f; }));

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 8192; ++i)
            ASSERT_EQ (render.output.getSample (channel, i), render.input.getSample (channel, i));

    EXPECT_GT (render.meters.gainReductionDb.load(), 6.0f);
    EXPECT_GT (render.meters.gainReductionHoldDb.load(), 6.0f);
    EXPECT_NEAR (render.meters.outputLevelL.load(), 2.0f, 0.05f);
}

TEST (LimiterEngine, ReleaseRecoversWithTheSetTimeConstant)
{
    // After a loud passage, silence: once the 5 ms window has emptied the gain
    // rises as 1 - (1 - g0) e^(-t / tau). Measured: the time for the remaining
    // reduction 1 - g to fall to 1/e.
    struct Case
    {
        float releaseMs;
        bool autoRelease;
        float expectedTauMs;
    };

    // In silence there is no overshoot, and auto release then runs at 0.4 times the set time: 100
    // ms becomes 40 ms and 300 ms becomes 120 ms.
    const Case cases[] = {
        { 20.0f, false, 20.0f }, { 120.0f, false, 120.0f }, { 500.0f, false, 500.0f },
        { 100.0f, true, 40.0f }, { 300.0f, true, 120.0f },
    };

    for (const auto& testCase : cases)
    {
        Render render;
        const auto settings = settingsWith ([&] (auto& s) { s.releaseMs = testCase.releaseMs; s.autoRelease = testCase.autoRelease; });
        render.run (sine (4.0f, 1000.0), 4410, settings);
        // Without these 221 silent samples, the time for which the window holds the gain down
        // would be counted as release time.
        render.run (silence(), 221, settings);   // the window empties

        const auto startReduction = 1.0f - render.engine.getCurrentGain();
        ASSERT_GT (startReduction, 0.5f);

        // Five seconds are ten times the longest time constant, so the target is reached well
        // within the render. Blocks of one sample give the gain a resolution of one sample.
        render.run (silence(), 5 * 44100, settings, 1);
        const auto target = startReduction / std::exp (1.0f);
        const auto reached = std::find_if (render.gain.begin(), render.gain.end(), [&] (float g) { return 1.0f - g <= target; });
        ASSERT_NE (reached, render.gain.end());

        const auto tauMs = (float) std::distance (render.gain.begin(), reached) * 1000.0f / (float) sampleRate;
        // The 2 % allows for rounding in the release coefficient. The extra 0.05 ms covers the
        // index being one short, since gain[0] is already one sample into the release; a sample
        // lasts about 0.023 ms.
        EXPECT_NEAR (tauMs, testCase.expectedTauMs, testCase.expectedTauMs * 0.02f + 0.05f)
            << "release " << testCase.releaseMs << " ms, auto " << testCase.autoRelease;
    }
}

TEST (LimiterEngine, AutoReleaseStretchesWithTheOvershoot)
{
    // While the window peak stays 12 dB or more over the threshold the release
    // runs at 1.4 x the set time: a dip in a loud signal recovers slower than
    // the same dip after a signal just above the threshold.
    const auto recoveryAfter = [] (float level)
    {
        Render render;
        const auto settings = settingsWith ([] (auto& s) { s.thresholdDb = -20.0f; s.kneeDb = 0.0f; s.releaseMs = 100.0f; });
        // The first 2205 samples at full level settle the gain at 0.1. The next 4410 samples, 100
        // ms, play the lower level; the window still holds the loud part for the first 221 of
        // them.
        render.run ([level] (int, int sample) { return sample < 2205 ? 1.0f : level; }, 2205 + 4410, settings, 1);
        return render.gain.back();
    };

    // The gain that puts the level exactly on the -20 dB threshold: about 0.89 for -19 dB and
    // about 0.13 for -2 dB. Targets this far apart make the raw gains incomparable, so the share
    // of the way is compared.
    const auto targetAt = [] (float level) { return gainOf (-20.0f - db (level)); };
    const auto nearThreshold = gainOf (-19.0f);
    const auto loud = gainOf (-2.0f);
    // Both head from 0.1 (20 dB reduction) towards their target; the share of the way covered shows the speed.
    const auto shareCovered = [&] (float level) { return (recoveryAfter (level) - 0.1f) / (targetAt (level) - 0.1f); };
    EXPECT_GT (shareCovered (nearThreshold), shareCovered (loud) + 0.05f);
}

// The held value must rise at once to the largest reduction and then fall with a time constant of
// 1.5 s, from about 13 dB to about 4.8 dB here.
TEST (LimiterEngine, HeldGainReductionJumpsAndDecaysOverOneAndAHalfSeconds)
{
    Render render;
    render.run (sine (4.0f, 1000.0), 4410, settingsWith ([] (auto& s) { s.releaseMs = 1.0f; s.autoRelease = false; }));
    const auto peakHold = render.meters.gainReductionHoldDb.load();
    EXPECT_NEAR (peakHold, 13.0f, 0.1f);   // 12 dB to the -1 dB threshold

    // 66150 samples are 129 full blocks and one of 102, so the decay has to follow the number of
    // samples, not the number of blocks.
    render.run (silence(), 66150, {}, blockSize);   // 1.5 s
    EXPECT_NEAR (render.meters.gainReductionHoldDb.load() / peakHold, 1.0f / std::exp (1.0f), 0.01f);
}

TEST (LimiterEngine, MetersFollowTheBlockPeaks)
{
    Render render (1);
    render.run (sine (0.5f, 1000.0), 44100, {});
    EXPECT_NEAR (render.meters.inputLevelL.load(), 0.5f, 0.01f);
    EXPECT_EQ (render.meters.inputLevelL.load(), render.meters.inputLevelR.load()) << "mono: right equals left";
    EXPECT_EQ (render.meters.outputLevelL.load(), render.meters.outputLevelR.load());
    EXPECT_FLOAT_EQ (render.meters.gainReductionDb.load(), 0.0f);

    // Falling: 5 % of the way per block.
    render.run (silence(), blockSize, {});
    EXPECT_NEAR (render.meters.inputLevelL.load(), 0.95f * 0.5f, 0.01f);
}

// The ramp stays below 0.1, so the gain is 1 and input equals output. With look-ahead off, both
// histories line up with the undelayed buffers. Slot n holds sample 4n: three blocks of 512 fill
// 384 slots, the last from sample 1532.
TEST (LimiterEngine, HistoryHoldsEveryFourthSampleOfTheShapedSignal)
{
    Render render (1);
    const auto ramp = [] (int, int sample) { return (float) (sample % 1000) * 1.0e-4f; };
    render.run (ramp, 3 * blockSize, settingsWith ([] (auto& s) { s.lookahead = false; }));

    EXPECT_EQ (render.meters.scopeWritePos.load(), 3 * blockSize / 4);
    for (int slot = 0; slot < 3 * blockSize / 4; ++slot)
    {
        ASSERT_FLOAT_EQ (render.meters.scopeInput[(size_t) slot].load(), render.input.getSample (0, slot * 4));
        ASSERT_FLOAT_EQ (render.meters.scopeOutput[(size_t) slot].load(), render.output.getSample (0, slot * 4));
        ASSERT_FLOAT_EQ (render.meters.scopeGain[(size_t) slot].load(), 1.0f);
    }
}

// Samples of 3.0 are far above the ceiling, so any processing would change them. An unprepared and
// a released engine must let them through, and a block of zero samples must leave the level meters
// at 0.
TEST (LimiterEngine, EmptyOrUnpreparedBlocksPublishNothing)
{
    LimiterMeters meters;
    LimiterEngine engine;
    std::vector<float> block (64, 3.0f);

    engine.process (block.data(), nullptr, 64, {}, meters);
    EXPECT_EQ (block.front(), 3.0f) << "before prepare the audio passes";
    EXPECT_EQ (meters.scopeWritePos.load(), 0);

    engine.prepare (sampleRate);
    engine.process (block.data(), nullptr, 0, {}, meters);
    EXPECT_EQ (meters.inputLevelL.load(), 0.0f);

    engine.release();
    EXPECT_FALSE (engine.isPrepared());
    engine.process (block.data(), nullptr, 64, {}, meters);
    EXPECT_EQ (block.front(), 3.0f);
}
