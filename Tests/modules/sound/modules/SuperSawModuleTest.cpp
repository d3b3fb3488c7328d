/*
 * Tests the seven-voice saw stack: its pitch, the gain of voices on each side, the detune spread
 * and the silence without a gate. Source pins are wired to the module and set, process() or
 * renderBlocks() applies them, and the tests then measure an output or read gains and frequencies
 * through getters. The getters show what the last process() call computed, so the inputs have to
 * be set before it.
 */
#include "modules/sound/ModuleTestSupport.h"
#include "modules/sound/SoundTestSupport.h"
#include "modules/sound/SuperSawModule.h"

#include <gtest/gtest.h>

namespace
{
enum Pins { pitchIn = 0, fineIn, gateIn, detuneIn, mixIn, widthIn, leftOut, rightOut, peakOut };

std::unique_ptr<SuperSawModule> makeSuperSaw (double rate)
{
    auto module = std::make_unique<SuperSawModule> (rate, 512);
    module->configurePins();
    return module;
}
}

TEST (SuperSawModule, StackSoundsAtItsPitchMonoAndPerNote)
{
    struct Case { bool mono; double rate; int pitch, note; double frequency; };
    // In mono the pitch pin is the note itself: 69 gives 440 Hz. Per note it transposes in
    // semitones: 57 + 12 = 69, again 440 Hz.
    const Case cases[] = { { true, 44100.0, 69, 0, 440.0 }, { false, 48000.0, 0, 57, 220.0 }, { false, 44100.0, 12, 57, 440.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mono ? "mono " : "per note ") + juce::String (c.rate));
        // Built at 44100 Hz in all cases, so the 48000 Hz case also covers a later rate change.
        auto module = makeSuperSaw (44100.0);
        module->setSampleRate ((float) c.rate);
        module->setMono (c.mono);

        soundtest::ValueSource pitch, gate, detune;
        pitch.connectTo (*module, pitchIn);
        gate.connectTo (*module, gateIn);
        detune.connectTo (*module, detuneIn);
        pitch.pin.value = (float) c.pitch;
        detune.pin.value = 0.0f;  // all seven voices at one frequency
        if (c.mono)
            gate.pin.value = 1.0f;
        else
            gate.setNote (c.note, 1.0f);

        soundtest::renderBlocks (*module, leftOut, 8);
        const auto left = soundtest::renderBlocks (*module, leftOut, 100);
        EXPECT_NEAR (soundtest::frequencyOf (left, c.rate), c.frequency, c.frequency * 0.003);
        EXPECT_GT (soundtest::rmsOf (left), 0.05);
    }
}

TEST (SuperSawModule, MixAndWidthSetTheVoiceGains)
{
    struct Case { float mix, width; float centreLeft, leftVoiceLeft, leftVoiceRight; };
    const float halfRoot2 = 0.70710678f;
    // The centre factor falls evenly with the mix, 0.7, 0.425, 0.15, while the side factor goes 0,
    // 0.3325, 0.3. A voice panned to the middle puts 0.7071 of its gain on each side, 0.3 x 0.7071
    // = 0.2121; at full width voice 0 is on the left alone.
    const Case cases[] = {
        { 0.5f, 1.0f, 0.425f * halfRoot2, 0.3325f, 0.0f },
        { 0.0f, 1.0f, 0.7f * halfRoot2, 0.0f, 0.0f },
        { 1.0f, 1.0f, 0.15f * halfRoot2, 0.3f, 0.0f },
        { 1.0f, 0.0f, 0.15f * halfRoot2, 0.3f * halfRoot2, 0.3f * halfRoot2 },
        { 3.0f, -1.0f, 0.15f * halfRoot2, 0.3f * halfRoot2, 0.3f * halfRoot2 },  // clamped
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mix) + " / " + juce::String (c.width));
        auto module = makeSuperSaw (44100.0);
        soundtest::ValueSource mix, width, gate;
        mix.connectTo (*module, mixIn);
        width.connectTo (*module, widthIn);
        // process() silences the outputs when no gate is connected, as the last test shows, so one
        // is connected here although no note is set.
        gate.connectTo (*module, gateIn);
        mix.pin.value = c.mix;
        width.pin.value = c.width;
        module->process();

        // Voice 3 is the middle of the seven and stays centred at both widths.
        EXPECT_NEAR (module->getLeftGain (3), c.centreLeft, 1.0e-5f);
        EXPECT_NEAR (module->getRightGain (3), c.centreLeft, 1.0e-5f);
        EXPECT_NEAR (module->getLeftGain (0), c.leftVoiceLeft, 1.0e-5f);
        EXPECT_NEAR (module->getRightGain (0), c.leftVoiceRight, 1.0e-5f);
    }
}

TEST (SuperSawModule, DetuneSpreadsTheVoicesAndFineAddsHertz)
{
    auto module = makeSuperSaw (44100.0);
    soundtest::ValueSource detune, fine, gate;
    detune.connectTo (*module, detuneIn);
    fine.connectTo (*module, fineIn);
    gate.connectTo (*module, gateIn);
    gate.setNote (69, 1.0f);
    detune.pin.value = 1.0f;
    fine.pin.value = 10.0f;
    module->process();

    // Full detune puts the outer voices 50 cents from the note: 440 x 2^(-50/1200) = 427.47, plus
    // 10 Hz = 437.47. Fine is added after the spread, so these voices shift by the same number of
    // hertz.
    EXPECT_NEAR (module->getVoice (69, 0).getFrequency(), 440.0 * std::exp2 (-50.0 / 1200.0) + 10.0, 1.0e-6);
    EXPECT_NEAR (module->getVoice (69, 6).getFrequency(), 440.0 * std::exp2 (50.0 / 1200.0) + 10.0, 1.0e-6);
    EXPECT_NEAR (module->getVoice (69, 3).getFrequency(), 450.0, 1.0e-9);

    detune.pin.value = 1.00005f;
    const float offsetBefore = module->getVoiceOffset (0);
    detune.pin.value = 0.99995f;
    // The detune last applied was 1.0; 0.99995 differs by 0.00005, too little to spread the voices
    // again.
    module->process();
    EXPECT_FLOAT_EQ (module->getVoiceOffset (0), offsetBefore) << "changes of 0.0001 or less are ignored";
}

TEST (SuperSawModule, NoGateSilencesBothOutputsAndFreezesThePeak)
{
    auto module = makeSuperSaw (44100.0);
    soundtest::ValueSource gate;
    gate.connectTo (*module, gateIn);
    gate.setNote (60, 1.0f);
    soundtest::renderBlocks (*module, leftOut, 4);
    // Read while the note sounds: the silent block below must leave this value on the pin and not
    // drop it to 0.
    const float peak = module->pins[peakOut]->value;

    module->pins[gateIn]->connections.clear();
    module->process();
    EXPECT_TRUE (module->pins[leftOut]->buffer->hasBeenCleared());
    EXPECT_TRUE (module->pins[rightOut]->buffer->hasBeenCleared());
    EXPECT_FLOAT_EQ (module->pins[peakOut]->value.load(), peak);
}
