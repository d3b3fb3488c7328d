/*
 * Checks the BX-1 drum voice by rendering single hits and measuring them: pitch, peak, length and
 * sub-octave. The shared DrumSynthConformance suite runs on top, fed by BX1Traits. Each
 * measurement starts from a fresh processor, sets its parameters first and renders afterwards, so
 * no hit inherits state from the one before.
 */
#include <gtest/gtest.h>

#include "BX1AudioProcessor.h"
#include "Plugins/DrumSynthTesting/DrumSynthConformance.h"

using namespace DrumRender;

namespace
{
    struct BX1Traits
    {
        using Processor = BX1AudioProcessor;
        static constexpr const char* stateType = "BX1State";
        static constexpr const char* folder = "BX-1";
        static constexpr int factoryPresetCount = 15;
        // With silence at 100/60 of the decay, 1500 ms rings for 2500 ms, so 2.7 s leaves 0.2 s to
        // spare. A factory preset with a longer decay needs a larger value here.
        static constexpr double longestHitSeconds = 2.7;   // "Cinematic Hit": 1500 ms, to -100 dB
    };

    /** The body alone as a sine: no sub, click, punch, drive or tilt. */
    void pureBody (BX1AudioProcessor& processor)
    {
        // Tune, pitch sweep and decay are left alone, so callers set those themselves. A caller
        // that wants one of these six back must set it after this call.
        for (const auto* parameterId : { "bodyShape", "clickLevel", "subLevel", "drive", "punch", "tone" })
            setParameter (processor, parameterId, 0.0f);
    }
}

INSTANTIATE_TYPED_TEST_SUITE_P (BX1, DrumSynthConformance, BX1Traits);

class BX1Processor : public TemporaryHomeTest {};

TEST_F (BX1Processor, ParametersShowTheirValuesAsTexts)
{
    BX1AudioProcessor processor;
    struct Case { const char* parameterId; float value; const char* text; };
    // The pairs sit on either side of a change of wording: bodyShape shows a name near its ends
    // and a percentage between them, and clickTone changes from Hz to kHz at 1000.
    const Case cases[] {
        { "tune", 50.0f, "50.0 Hz" }, { "pitchAmt", 36.0f, "+36.0 st" }, { "pitchTime", 35.0f, "35.0 ms" },
        { "bodyDecay", 500.0f, "500 ms" }, { "bodyShape", 0.02f, "Sine" }, { "bodyShape", 0.05f, "5 %" },
        { "bodyShape", 0.96f, "Tri" }, { "clickTone", 1000.0f, "1.00 kHz" }, { "clickTone", 999.0f, "999 Hz" },
        { "tone", 0.005f, "Flat" }, { "tone", -0.5f, "-4.5 dB" }, { "output", -24.0f, "-24.0 dB" },
    };
    for (const auto& testCase : cases)
    {
        auto* parameter = processor.apvts.getParameter (testCase.parameterId);
        // getText takes the normalised 0 to 1 value, so the plain value goes through the
        // parameter's own range first.
        EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (testCase.value), 32), testCase.text) << testCase.parameterId;
    }

    processor.presetManager.loadPreset ("Deep House");
    EXPECT_NEAR (valueOf (processor, "pitchTime"), 45.0f, 0.01f);
    EXPECT_NEAR (valueOf (processor, "tone"), -0.1f, 0.001f);
    processor.presetManager.loadPreset ("Techno Pillar");
    EXPECT_NEAR (valueOf (processor, "pitchAmt"), 32.0f, 0.01f);
    EXPECT_EQ (processor.presetManager.getCurrentIndex(), 2);
}

TEST_F (BX1Processor, PitchFallsFromItsStartToTheTune)
{
    for (auto sampleRate : sampleRates)
        for (auto tune : { 40.0f, 60.0f, 120.0f })
        {
            BX1AudioProcessor processor;
            pureBody (processor);
            setParameter (processor, "tune", tune);
            setParameter (processor, "pitchAmt", 24.0f);
            setParameter (processor, "pitchTime", 30.0f);
            setParameter (processor, "bodyDecay", 2000.0f);
            const auto hit = renderHit (processor, sampleRate, 127, 0.5);

            // The first half cycle is short while the pitch is still high.
            size_t firstCrossing = 1;
            // Looks for the first fall from positive to zero or below. If there is none, the index
            // ends at the hit's length, 0.5 s, and the limit below fails.
            while (firstCrossing < hit.left.size() && ! (hit.left[firstCrossing - 1] > 0.0f && hit.left[firstCrossing] <= 0.0f))
                ++firstCrossing;
            // Measured from 0.1 s on, more than three times the 30 ms pitchTime, when the sweep
            // should have settled on the tune.
            const auto late = dominantFrequency (hit.left, (size_t) (0.1 * sampleRate), (size_t) (0.35 * sampleRate),
                                                 sampleRate, 20.0, 300.0);
            // A steady tune would need half a period, 0.5 / tune: 12.5 ms at 40 Hz. The limit
            // there is 8.75 ms, which only a higher starting pitch can meet.
            EXPECT_LT ((double) firstCrossing / sampleRate, 0.35 / tune) << tune << " Hz at " << sampleRate;
            EXPECT_NEAR (late, tune, 2.0) << tune << " Hz at " << sampleRate;

            // A sine body at full velocity through the undriven tanh stage peaks just under tanh (1).
            EXPECT_NEAR (peak (hit.left), std::tanh (1.0f), 0.006f);
        }
}

// A hit ends when body and click are 100 dB down; the 6 ms click is the floor.
TEST_F (BX1Processor, HitFallsSilentFiveThirdsOfItsDecayLater)
{
    for (auto sampleRate : sampleRates)
        for (auto decayMs : { 30.0f, 300.0f, 2000.0f })
        {
            BX1AudioProcessor processor;
            setParameter (processor, "bodyDecay", decayMs);
            // The decay is the time to fall 60 dB, so 100 dB takes 100/60 of it: 30 ms gives 50
            // ms, and 300 ms gives 500 ms.
            const auto expectedMs = decayMs * 100.0 / 60.0;
            // The extra 0.1 s leaves room to see the silence after the expected end.
            const auto hit = renderHit (processor, sampleRate, 127, expectedMs / 1000.0 + 0.1);
            EXPECT_NEAR ((double) silentFrom (hit.left) * 1000.0 / sampleRate, expectedMs, 0.5 + 0.002 * expectedMs)
                << decayMs << " ms at " << sampleRate;
        }
}

TEST_F (BX1Processor, SubSoundsAnOctaveBelowTheTune)
{
    const auto lowestPartial = [] (float subLevel)
    {
        BX1AudioProcessor processor;
        pureBody (processor);
        setParameter (processor, "tune", 80.0f);
        setParameter (processor, "pitchTime", 1.0f);
        setParameter (processor, "bodyDecay", 2000.0f);
        setParameter (processor, "subLevel", subLevel);
        const auto hit = renderHit (processor, 44100.0, 127, 0.6);
        // The search stops at 60 Hz, which shuts out the 80 Hz body and leaves the sub at 40 Hz to
        // be found. It starts at 0.1 s, long after the 1 ms sweep.
        return dominantFrequency (hit.left, 4410, 22050, 44100.0, 20.0, 60.0);
    };
    EXPECT_NEAR (lowestPartial (1.0f), 40.0, 1.5);
}
