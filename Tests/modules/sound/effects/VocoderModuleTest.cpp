/*
 * Tests a vocoder that shapes a carrier with the spectrum of a modulator, here repeatable noise
 * shaped by a 700 Hz sine. A small fixture builds the module, cables both signals and renders the
 * output pin; tests then swap the modulator, remove cables or add a control value between renders.
 * Results are judged by exact samples, by level over a stretch of output, and by the envelopes and
 * settings the module exposes.
 */
#include "EffectTestSupport.h"

#include "modules/sound/VocoderModule.h"

#include <gtest/gtest.h>

#include <limits>

using namespace effecttest;

namespace
{
struct WiredVocoder
{
    explicit WiredVocoder (double rate = 44100) : module (build<VocoderModule> (rate))
    {
        modulator.generator = sine (700, rate);
        // The fixed seed gives the same noise in each run, so the level checks do not vary.
        juce::Random random (7);
        std::vector<float> noise (1 << 16);
        for (auto& s : noise)
            s = random.nextFloat() - 0.5f;
        // The noise is captured by value because the local vector is gone once the constructor
        // returns. The mask wraps the index at 65536, which must match the vector's length: sample
        // 65536 reads entry 0 again.
        carrier.generator = [noise] (juce::int64 i) { return noise[(size_t) (i & 0xffff)]; };
        modulator.connectTo (*module, VocoderModule::modulatorPin);
        carrier.connectTo (*module, VocoderModule::carrierPin);
    }

    std::vector<float> run (int blocks)
    {
        return render (*module, { &modulator, &carrier }, { VocoderModule::outPin }, blocks)[0];
    }

    std::unique_ptr<VocoderModule> module;
    AudioSource modulator, carrier;
};
}

TEST (VocoderModule, SilenceWheneitherInputIsMissing)
{
    struct Case { const char* what; bool withModulator; bool withCarrier; };
    const Case cases[] = { { "no modulator", false, true }, { "no carrier", true, false }, { "neither", false, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        WiredVocoder vocoder;
        ValueSource mix (0.0f);   // even fully dry, a missing input gives silence
        mix.connectTo (*vocoder.module, VocoderModule::mixPin);
        // The vocoder plays for four blocks before any cable is removed, so leftover signal would
        // be caught by the zero check.
        vocoder.run (4);

        if (! c.withModulator)
            vocoder.module->pins[VocoderModule::modulatorPin]->connections.clear();
        if (! c.withCarrier)
            vocoder.module->pins[VocoderModule::carrierPin]->connections.clear();

        const auto out = vocoder.run (2);
        EXPECT_TRUE (allZero (out));
        // The silence consists of zeros written as samples, so JUCE's cleared flag stays false
        // even though the whole block is zero.
        EXPECT_FALSE (vocoder.module->pins[VocoderModule::outPin]->buffer->hasBeenCleared());
    }
}

TEST (VocoderModule, MixZeroGivesTheCarrierExactly)
{
    WiredVocoder vocoder;
    ValueSource mix (0.0f);
    mix.connectTo (*vocoder.module, VocoderModule::mixPin);

    const auto out = vocoder.run (6);
    // Exact equality at the same index means that the dry path adds no delay and leaves the sample
    // values untouched.
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ (out[i], vocoder.carrier.generator ((juce::int64) i)) << i;
}

TEST (VocoderModule, TheModulatorsSpectrumPicksTheCarrierBands)
{
    // A 700 Hz modulator opens the bands around 700 Hz: the vocoded noise carries
    // energy there, and fades when the modulator falls silent.
    WiredVocoder vocoder;
    const auto speaking = vocoder.run (40);
    // The first half is skipped because the band envelopes are still opening there.
    const double speakingLevel = rmsOf (speaking, speaking.size() / 2, speaking.size());
    EXPECT_GT (speakingLevel, 0.001);
    EXPECT_TRUE (allFinite (speaking));

    // Band 0 is the first candidate and a later band has to be strictly louder to replace it.
    int loudest = 0;
    for (int b = 1; b < VocoderModule::numBands; ++b)
        if (vocoder.module->getBand (b).envelope > vocoder.module->getBand (loudest).envelope)
            loudest = b;
    // The bands sit at fixed centres, so the loudest one need not lie exactly at 700 Hz.
    EXPECT_NEAR (VocoderModule::bandFrequency (loudest), 700.0f, 100.0f);

    // The modulator stays cabled and merely falls silent, so this follows the decay of the
    // envelopes and not the missing-input case.
    vocoder.modulator.generator = {};
    const auto silent = vocoder.run (80);
    // The last 4410 samples are 0.1 s at 44100, and their level must be under a hundredth of the
    // earlier one, a drop of more than 40 dB.
    EXPECT_LT (rmsOf (silent, silent.size() - 4410, silent.size()), speakingLevel * 0.01);
}

TEST (VocoderModule, ShiftAndMixAreBounded)
{
    // A row cables one pin, so the other column checks an untouched default of 1. Shift is held
    // within 0.25 to 4 and mix within 0 to 1. NaN fails every ordered comparison and has to leave
    // the shift at 1.
    struct Case { int pin; float value; float expectedShift; float expectedMix; };
    const Case cases[] = {
        { VocoderModule::shiftPin, 6.0f, 4.0f, 1.0f },
        { VocoderModule::shiftPin, 0.1f, 0.25f, 1.0f },
        { VocoderModule::shiftPin, std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f },
        { VocoderModule::mixPin, 1.5f, 1.0f, 1.0f },
        { VocoderModule::mixPin, -0.2f, 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        WiredVocoder vocoder;
        ValueSource value (c.value);
        value.connectTo (*vocoder.module, c.pin);

        EXPECT_TRUE (allFinite (vocoder.run (3)));
        EXPECT_FLOAT_EQ (vocoder.module->getFormantShift(), c.expectedShift);
        EXPECT_FLOAT_EQ (vocoder.module->getMix(), c.expectedMix);
    }
}

TEST (VocoderModule, LowRatesKeepTheTopBandsPlayable)
{
    // At a rate of 16000 nothing above 8000 Hz can be represented, which makes the low rates the
    // hard case for the highest bands. A filter that became unstable would show up as non-finite
    // or very large output.
    for (double rate : { 16000.0, 22050.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        WiredVocoder vocoder (rate);
        const auto out = vocoder.run (40);
        EXPECT_TRUE (allFinite (out));
        EXPECT_LE (juce::FloatVectorOperations::findMaximum (out.data(), (int) out.size()), 1.0f);
    }
}

TEST (VocoderModule, DescriptionHasItsEighteenLines)
{
    VocoderModule module (44100, 512);
    const auto lines = juce::StringArray::fromLines (module.getDescription());
    ASSERT_EQ (lines.size(), 18);
    EXPECT_EQ (lines[0], "32-Band Vocoder");
    EXPECT_EQ (lines[17], "- Mix: Blend between dry carrier and vocoded signal");
    EXPECT_FALSE (module.getDescription().endsWith ("\n"));
}
