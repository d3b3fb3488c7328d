/*
 * Feeds sines, short blocks and silence through low-pass and high-pass filters and checks level,
 * parameter limits and modulator handling. gainAt() does the measuring for the corner tests: it
 * filters one channel in place, with a null second channel, and compares the level after with the
 * level before. A filter keeps its state from one call to the next, so measuring twice on the same
 * filter relies on the unmeasured first half of each signal to let the earlier tone die away.
 */
#include "modules/sound/SoundTestSupport.h"
#include "modules/sound/dsp/ADSR.h"
#include "modules/sound/dsp/HighPassFilter.h"
#include "modules/sound/dsp/LowPassFilter.h"
#include "modules/sound/dsp/Sine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Gain in dB of filter for a steady sine at frequency (blocks of 512).
double gainAt (BiquadFilter& filter, double frequency, double sampleRate)
{
    const int frames = (int) sampleRate;
    std::vector<float> signal ((size_t) frames);
    for (int i = 0; i < frames; ++i)
        signal[(size_t) i] = (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);

    // Has to be taken before the loop, because process() overwrites signal with the filtered
    // samples.
    const double inputRms = soundtest::rmsOf (signal, (size_t) frames / 2);
    // The last block is cut to what is left: 44100 frames make 86 blocks of 512 and one of 68.
    for (int i = 0; i < frames; i += 512)
        filter.process (signal.data() + i, nullptr, std::min (512, frames - i));

    return 20.0 * std::log10 (soundtest::rmsOf (signal, (size_t) frames / 2) / inputRms);
}
}

TEST (BiquadFilters, CornerFrequenciesAreThreeDecibelsDown)
{
    struct Case { bool highPass; float sampleRate, cutoff; double corner; };
    const Case cases[] = {
        { false, 44100.0f, 1000.0f,  1000.0 },
        { false, 48000.0f, 5000.0f,  5000.0 },
        { true,  44100.0f, 10000.0f, 1000.0 },  // the high-pass corner is a tenth of its cutoff
        { true,  48000.0f, 2000.0f,  200.0 },
        { true,  44100.0f, 30000.0f, 2205.0 },  // limited to half the rate before the tenth
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.highPass ? "high-pass " : "low-pass ") + juce::String (c.cutoff) + " @ " + juce::String (c.sampleRate));
        std::unique_ptr<BiquadFilter> filter;
        if (c.highPass)
            filter = std::make_unique<HighPassFilter>();
        else
            filter = std::make_unique<LowPassFilter>();

        // In a second-order filter the gain at the corner equals Q, so 0.7071 gives 20
        // log10(0.7071) = -3.01 dB.
        filter->coefficients (c.sampleRate, c.cutoff, 0.70710678f);
        EXPECT_NEAR (gainAt (*filter, c.corner, c.sampleRate), -3.01, 0.15);

        // An octave and a half into the stop band the response has fallen steeply.
        const double stopBand = c.highPass ? c.corner / 3.0 : c.corner * 3.0;
        // At three times the corner a second-order slope is down by 10 log10(1 + 3^4), about 19
        // dB, so -15 leaves a margin.
        EXPECT_LT (gainAt (*filter, stopBand, c.sampleRate), -15.0);
    }
}

TEST (BiquadFilters, EdgeCases)
{
    LowPassFilter untouched;
    std::vector<float> samples { 0.5f, -0.25f, 1.0f };
    untouched.process (samples.data(), nullptr, 3);
    EXPECT_EQ (samples, (std::vector<float> { 0.5f, -0.25f, 1.0f })) << "no coefficients yet: unchanged";

    // A Q of 0 has to give the same coefficients as 0.1, the lowest value in effect; below, a
    // negative cutoff is likewise treated as 0.1.
    LowPassFilter zeroQ, tenthQ;
    zeroQ.coefficients (44100.0f, 2000.0f, 0.0f);
    tenthQ.coefficients (44100.0f, 2000.0f, 0.1f);
    EXPECT_FLOAT_EQ (zeroQ.getLeftState().a0, tenthQ.getLeftState().a0);
    EXPECT_FLOAT_EQ (zeroQ.getLeftState().b2, tenthQ.getLeftState().b2);

    LowPassFilter belowZero, atTenth;
    belowZero.coefficients (44100.0f, -5.0f, 1.0f);
    atTenth.coefficients (44100.0f, 0.1f, 1.0f);
    EXPECT_FLOAT_EQ (belowZero.getLeftState().a0, atTenth.getLeftState().a0);

    HighPassFilter highPass;
    highPass.coefficients (44100.0f, 1000.0f, 1.0f);
    EXPECT_FLOAT_EQ (highPass.getCutoff(), 100.0f);

    // The input is silent so that nothing refills the state: both values must end at exactly 0,
    // not merely decay.
    highPass.setLeftStateForTesting (5.0e-9f, -5.0e-9f);
    std::vector<float> silence (64, 0.0f);
    highPass.process (silence.data(), nullptr, 64);
    EXPECT_EQ (highPass.getLeftState().z1, 0.0f) << "tiny state is flushed between blocks";
    EXPECT_EQ (highPass.getLeftState().z2, 0.0f);
}

TEST (BiquadFilters, IdleEnvelopeModulatorIsForcedToZero)
{
    LowPassFilter filter;
    filter.coefficients (44100.0f, 1000.0f, 0.7f);
    WireBank::ADSR envelope;
    envelope.level = 0.6f;
    filter.setModulator (&envelope);
    filter.setModAmount (1.0f);

    std::vector<float> block (64, 0.1f);
    filter.process (block.data(), nullptr, 64);
    EXPECT_FLOAT_EQ (envelope.level, 0.0f);
}

TEST (BiquadFilters, ModulatedCornerUsesTheFiltersOwnRate)
{
    // A sine modulator at output 0 leaves the corner where coefficients() put it,
    // computed at the rate the filter was given, not at 44.1 kHz.
    Sine still (48000.0);
    still.setFrequency (0.0);

    LowPassFilter modulated, plain;
    modulated.coefficients (48000.0f, 3000.0f, 0.70710678f);
    plain.coefficients (48000.0f, 3000.0f, 0.70710678f);
    modulated.setModulator (&still);
    modulated.setModAmount (1.0f);

    std::vector<float> block (16, 0.0f);
    modulated.process (block.data(), nullptr, 16);
    // The silent block made the filter recompute its coefficients from the modulator. At 44.1 kHz
    // they would differ from plain's, and the corner would really lie near 3265 Hz, giving about
    // -2.3 dB at 3000 Hz below.
    EXPECT_FLOAT_EQ (modulated.getLeftState().a0, plain.getLeftState().a0);
    EXPECT_NEAR (gainAt (modulated, 3000.0, 48000.0), -3.01, 0.15);
}
