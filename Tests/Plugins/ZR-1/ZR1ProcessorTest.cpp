/*
 * Measures single ZR-1 hits and checks them against the parameters that shaped them. ZR1Traits
 * feeds the conformance suite shared by the drum synths, and the tests below add what is
 * particular to this one: body pitch, pitch sweep, wire colour and length. Each measurement uses a
 * fresh processor, sets its parameters and then renders a hit, with isolate() muting the parts
 * that would disturb the reading.
 */
#include <gtest/gtest.h>

#include "Plugins/DrumSynthTesting/DrumSynthConformance.h"
#include "ZR1AudioProcessor.h"

using namespace DrumRender;

namespace
{
    struct ZR1Traits
    {
        using Processor = ZR1AudioProcessor;
        static constexpr const char* stateType = "ZR1State";
        static constexpr const char* folder = "ZR-1";
        static constexpr int factoryPresetCount = 16;
        // By the 5/3 rule tested below, a 600 ms tail lasts 1.0 s, which leaves 0.3 s to spare.
        static constexpr double longestHitSeconds = 1.3;   // "Dub Crack": a 600 ms tail, to -100 dB
    };

    /** Only the part under test sounds: no drive, no tilt. */
    void isolate (ZR1AudioProcessor& processor, bool body, bool wires)
    {
        // Call this before a test's own settings. The chosen part plays at full level, and the
        // snap is muted in either case because it would blur a pitch or colour reading.
        setParameter (processor, "bodyLevel", body ? 1.0f : 0.0f);
        setParameter (processor, "noiseLevel", wires ? 1.0f : 0.0f);
        setParameter (processor, "snapLevel", 0.0f);
        setParameter (processor, "drive", 0.0f);
        setParameter (processor, "tone", 0.0f);
    }
}

INSTANTIATE_TYPED_TEST_SUITE_P (ZR1, DrumSynthConformance, ZR1Traits);

class ZR1Processor : public TemporaryHomeTest {};

TEST_F (ZR1Processor, ParametersShowTheirValuesAsTexts)
{
    ZR1AudioProcessor processor;
    struct Case { const char* parameterId; float value; const char* text; };
    // Covers the places where the text changes form: frequencies switch from Hz to kHz, and "tone"
    // shows 9 dB per unit, so 0.5 reads +4.5 dB, but 0.005 is only 0.045 dB and reads "Flat".
    const Case cases[] {
        { "tune", 200.0f, "200.0 Hz" }, { "pitchAmt", 0.0f, "+0.0 st" }, { "pitchAmt", 8.0f, "+8.0 st" },
        { "pitchTime", 12.0f, "12.0 ms" }, { "bodyDecay", 110.0f, "110 ms" }, { "bodyLevel", 0.65f, "65 %" },
        { "noiseColor", 4500.0f, "4.50 kHz" }, { "noiseColor", 600.0f, "600 Hz" }, { "buzzQ", 1.6f, "1.60 Q" },
        { "tone", 0.5f, "+4.5 dB" }, { "tone", -1.0f, "-9.0 dB" }, { "tone", 0.005f, "Flat" }, { "output", 0.0f, "0.0 dB" },
    };
    for (const auto& testCase : cases)
    {
        auto* parameter = processor.apvts.getParameter (testCase.parameterId);
        // getText() expects a normalised value, so the real one is converted first. This also
        // checks that the range brings it back unchanged to the digits shown.
        EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (testCase.value), 32), testCase.text) << testCase.parameterId;
    }
    setParameter (processor, "output", -24.0f);
    // -24 dB is a gain of 10^(-24 / 20) = 0.0631.
    EXPECT_NEAR (processor.buildParamsSnapshot().gain, 0.0631f, 0.0001f);
}

TEST_F (ZR1Processor, BodySoundsAtItsTunedPitch)
{
    for (auto sampleRate : sampleRates)
        for (auto tune : { 120.0f, 200.0f, 330.0f })
        {
            ZR1AudioProcessor processor;
            isolate (processor, true, false);
            // Without the sweep the body holds one frequency, and the long decay keeps it strong
            // through the 0.2 s that are measured.
            setParameter (processor, "pitchAmt", 0.0f);
            setParameter (processor, "bodyDecay", 600.0f);
            setParameter (processor, "tune", tune);
            const auto hit = renderHit (processor, sampleRate, 127, 0.25);
            const auto found = dominantFrequency (hit.left, 0, (size_t) (0.2 * sampleRate), sampleRate, 60.0, 400.0);
            EXPECT_NEAR (found, tune, 3.0) << tune << " Hz at " << sampleRate;
            EXPECT_EQ (hit.left, hit.right);   // the same mono hit on both channels
        }
}

TEST_F (ZR1Processor, PitchSweepStartsAboveTheTuneAndFallsToIt)
{
    ZR1AudioProcessor processor;
    isolate (processor, true, false);
    setParameter (processor, "tune", 150.0f);
    setParameter (processor, "pitchAmt", 24.0f);
    setParameter (processor, "pitchTime", 80.0f);
    setParameter (processor, "bodyDecay", 600.0f);
    const auto hit = renderHit (processor, 48000.0, 127, 0.4);
    // The first 10 ms. A sweep of 24 semitones starts two octaves up, at 150 x 4 = 600 Hz, and
    // with 80 ms to fall it must still be more than an octave above the tune here.
    const auto early = dominantFrequency (hit.left, 0, 480, 48000.0, 100.0, 1000.0);
    const auto late = dominantFrequency (hit.left, 14400, 9600, 48000.0, 100.0, 1000.0);
    EXPECT_GT (early, 300.0);
    EXPECT_NEAR (late, 150.0, 4.0);
}

// The wires' band-pass is centred on "Color"; its centre stays below half the rate.
TEST_F (ZR1Processor, WiresSitAroundTheirColour)
{
    struct Case { double sampleRate; float colour; double expectedCentre; };
    // At 22.05 kHz a colour of 12 kHz lies above half the rate, so the centre is held at 0.45 x
    // 22050 = 9922.5 Hz. At 44.1 kHz the same limit is 19845 Hz and leaves 12 kHz alone.
    const Case cases[] {
        { 44100.0, 2000.0f, 2000.0 }, { 48000.0, 6000.0f, 6000.0 }, { 96000.0, 6000.0f, 6000.0 },
        { 44100.0, 12000.0f, 12000.0 }, { 22050.0, 12000.0f, 9922.5 },
    };
    for (const auto& testCase : cases)
    {
        ZR1AudioProcessor processor;
        isolate (processor, false, true);
        // A high Q narrows the band, so that the centroid reflects the filter's centre and not the
        // width of the noise.
        setParameter (processor, "buzzQ", 8.0f);
        setParameter (processor, "noiseDecay", 900.0f);
        setParameter (processor, "noiseColor", testCase.colour);
        const auto hit = renderHit (processor, testCase.sampleRate, 127, 0.3);
        const auto centroid = spectralCentroid (hit.left, 512, testCase.sampleRate);
        // The band's skirts lean the centroid a little upwards of the centre.
        EXPECT_NEAR (centroid, testCase.expectedCentre, 0.2 * testCase.expectedCentre)
            << testCase.colour << " Hz at " << testCase.sampleRate;
    }
}

// A hit ends when body, wires and snap are all 100 dB down: 5/3 of the longer decay.
TEST_F (ZR1Processor, HitFallsSilentAfterItsLongerDecay)
{
    struct Case { float bodyDecay, noiseDecay; };
    // Either part may be the longer one, and the pairs run from nearly equal to far apart.
    const Case cases[] { { 30.0f, 40.0f }, { 300.0f, 40.0f }, { 110.0f, 220.0f }, { 20.0f, 900.0f } };
    for (auto sampleRate : sampleRates)
        for (const auto& testCase : cases)
        {
            ZR1AudioProcessor processor;
            setParameter (processor, "bodyDecay", testCase.bodyDecay);
            setParameter (processor, "noiseDecay", testCase.noiseDecay);
            // The decay times count to -60 dB and the fall is even in decibels, so -100 dB comes
            // at 100 / 60 of them: 220 ms gives 366.7 ms.
            const auto expectedMs = juce::jmax (testCase.bodyDecay, testCase.noiseDecay) * 100.0 / 60.0;
            // The extra 0.1 s lets the hit end inside the render, so that its silence can be
            // found.
            const auto hit = renderHit (processor, sampleRate, 127, expectedMs / 1000.0 + 0.1);
            // The tolerance grows with the length: about 0.6 ms for the shortest case and 3.5 ms
            // for 1500 ms.
            EXPECT_NEAR ((double) silentFrom (hit.left) * 1000.0 / sampleRate, expectedMs, 0.5 + 0.002 * expectedMs)
                << testCase.bodyDecay << "/" << testCase.noiseDecay << " ms at " << sampleRate;
        }
}
