/*
 * Runs the oscillator module with four wave shapes and measures the rendered audio by frequency,
 * peak and RMS. makeOscillator() hides the template argument behind a Module pointer, so the tests
 * reach the mono switch through a cast. In mono mode pitch and level come from plain pin values;
 * in per-note mode the gate source carries a level per note number, and the sounding notes are
 * summed. Inputs have to be set before rendering, because the module picks them up while it
 * processes.
 */
#include "modules/sound/ModuleTestSupport.h"
#include "modules/sound/SoundTestSupport.h"
#include "modules/sound/OscillatorModule.h"
#include "modules/sound/dsp/Pulse.h"
#include "modules/sound/dsp/Sawtooth.h"
#include "modules/sound/dsp/Sine.h"
#include "modules/sound/dsp/WhiteNoise.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
enum Pins { pitchIn = 0, fineIn, amplitudeIn, audioOut, valueOut, bendIn };

std::unique_ptr<Module> makeOscillator (const juce::String& shape, double rate)
{
    // An unknown shape leaves this pointer null when configurePins() is called on it, so callers
    // have to pass one of the four names.
    std::unique_ptr<Module> module;
    if (shape == "sine")     module = std::make_unique<OscillatorModule<Sine>> (rate, 512, nullptr);
    if (shape == "pulse")    module = std::make_unique<OscillatorModule<Pulse>> (rate, 512, nullptr);
    if (shape == "sawtooth") module = std::make_unique<OscillatorModule<Sawtooth>> (rate, 512, nullptr);
    if (shape == "noise")    module = std::make_unique<OscillatorModule<WhiteNoise>> (rate, 512, nullptr);
    module->configurePins();
    return module;
}

// The reference cast throws std::bad_cast for a module that is not Monophonic, so a wrong type
// ends the test instead of passing unnoticed.
void setMono (Module& module, bool mono) { dynamic_cast<Monophonic&> (module).setMono (mono); }
}

TEST (OscillatorModules, EveryShapeSoundsAtItsPitchAndLevelMonoAndPerNote)
{
    struct Case { const char* shape; bool mono; double rate; int note; double frequency; float level; float minPeak, maxPeak; };
    // The peak bounds depend on the shape: a pulse stands exactly at the level, a sampled sine may
    // just miss its crest, and the sawtooth gets a wide range.
    const Case cases[] = {
        { "sine",     true,  44100.0, 69, 440.0,  0.5f, 0.499f, 0.5001f },
        { "sine",     false, 48000.0, 57, 220.0,  0.8f, 0.799f, 0.8001f },
        { "pulse",    true,  48000.0, 81, 880.0,  0.5f, 0.5f,   0.5f },
        { "pulse",    false, 44100.0, 60, 261.63, 0.3f, 0.3f,   0.3f },
        { "sawtooth", true,  44100.0, 69, 440.0,  0.5f, 0.2f,   0.5f },
        { "sawtooth", false, 48000.0, 45, 110.0,  1.0f, 0.4f,   1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.shape) + (c.mono ? " mono" : " per note") + " @ " + juce::String (c.rate));
        auto module = makeOscillator (c.shape, c.rate);
        module->setSampleRate ((float) c.rate);
        setMono (*module, c.mono);

        soundtest::ValueSource pitch, gate;
        pitch.connectTo (*module, pitchIn);
        gate.connectTo (*module, amplitudeIn);

        if (c.mono)
        {
            // 69.7 has to play as note 69 at 440 Hz. Rounding would give note 70 at 466.2 Hz, far
            // outside the tolerance of 1.3 Hz.
            pitch.pin.value = (float) c.note + 0.7f;  // truncated toward zero
            gate.pin.value = c.level;
        }
        else
        {
            gate.setNote (c.note, c.level);
        }

        // Eight blocks are rendered and dropped, which keeps the start of the tone out of the
        // measurement.
        soundtest::renderBlocks (*module, audioOut, 8);
        const auto signal = soundtest::renderBlocks (*module, audioOut, 100);
        EXPECT_NEAR (soundtest::frequencyOf (signal, c.rate), c.frequency, c.frequency * 0.003);
        EXPECT_GE (soundtest::peakOf (signal), c.minPeak);
        EXPECT_LE (soundtest::peakOf (signal), c.maxPeak);

        if (c.mono)
        {
            EXPECT_FLOAT_EQ (module->pins[valueOut]->value.load(), std::abs (signal.back() + 1.0f));
        }
    }
}

TEST (OscillatorModules, TwoNotesSumAndReleasedNotesFallSilent)
{
    auto module = makeOscillator ("sine", 44100.0);
    soundtest::ValueSource gate;
    gate.connectTo (*module, amplitudeIn);
    gate.setNote (69, 0.5f);
    gate.setNote (81, 0.25f);

    const auto both = soundtest::renderBlocks (*module, audioOut, 20);
    // Sines of different frequency add by power: sqrt (0.125 + 0.03125) = 0.395.
    EXPECT_NEAR (soundtest::rmsOf (both), std::sqrt (0.5 * 0.5 / 2 + 0.25 * 0.25 / 2), 0.01);

    gate.clearNote (69);
    const auto one = soundtest::renderBlocks (*module, audioOut, 20);
    EXPECT_NEAR (soundtest::frequencyOf (one, 44100.0), 880.0, 2.0);
    // A remainder of note 69 would push the peak above 0.25, so the narrow tolerance also shows
    // that its voice has stopped.
    EXPECT_NEAR (soundtest::peakOf (one), 0.25f, 0.001f);
}

TEST (OscillatorModules, PitchSurvivesASampleRateChange)
{
    auto module = makeOscillator ("sine", 44100.0);
    // Phase steps still based on 44100 Hz would sound at 440 x 96000 / 44100 = 957.8 Hz.
    module->setSampleRate (96000.0f);
    soundtest::ValueSource gate;
    gate.connectTo (*module, amplitudeIn);
    gate.setNote (69, 1.0f);

    EXPECT_NEAR (soundtest::frequencyOf (soundtest::renderBlocks (*module, audioOut, 100), 96000.0), 440.0, 1.0);
}

TEST (OscillatorModules, BendAndFineApplyToNoteVoices)
{
    auto module = makeOscillator ("sine", 44100.0);
    soundtest::ValueSource gate, bend, fine;
    gate.connectTo (*module, amplitudeIn);
    bend.connectTo (*module, bendIn);
    fine.connectTo (*module, fineIn);
    gate.setNote (69, 1.0f);
    bend.pin.value = 2.0f;
    fine.pin.value = 5.0f;

    // Bend multiplies first and fine adds hertz afterwards: 440 x 2 + 5 = 885. The other order
    // would give (440 + 5) x 2 = 890, outside the tolerance.
    EXPECT_NEAR (soundtest::frequencyOf (soundtest::renderBlocks (*module, audioOut, 100), 44100.0), 885.0, 2.0);

    module->pins[bendIn]->connections.clear();
    // Changing the source after the disconnect shows that its pin is no longer read: a bend of 1
    // would give 445 Hz.
    bend.pin.value = 1.0f;
    EXPECT_NEAR (soundtest::frequencyOf (soundtest::renderBlocks (*module, audioOut, 100), 44100.0), 885.0, 2.0)
        << "a disconnected bend keeps its last value";
}

TEST (OscillatorModules, NoGateSilencesTheOutputOnce)
{
    auto module = makeOscillator ("noise", 44100.0);
    soundtest::ValueSource gate;
    gate.connectTo (*module, amplitudeIn);
    setMono (*module, true);
    gate.pin.value = 1.0f;

    const auto noise = soundtest::renderBlocks (*module, audioOut, 50);
    // Noise spread evenly over -a...a has an RMS of a / sqrt (3); a = 0.125 gives 0.0722.
    EXPECT_NEAR (soundtest::rmsOf (noise), 0.125 / std::sqrt (3.0), 0.005);
    EXPECT_LE (soundtest::peakOf (noise), 0.125f);

    module->pins[amplitudeIn]->connections.clear();
    module->process();
    // JUCE keeps this flag from clear() until the buffer is opened for writing, so it tells a
    // cleared buffer from one filled with computed zeros.
    EXPECT_TRUE (module->pins[audioOut]->buffer->hasBeenCleared());
    EXPECT_EQ (soundtest::peakOf (soundtest::renderBlocks (*module, audioOut, 1)), 0.0f);
}

TEST (OscillatorModules, MonoSwitchAndProperties)
{
    auto module = makeOscillator ("pulse", 44100.0);
    auto* properties = module->getProperties();
    ASSERT_EQ (properties->size(), 1);
    EXPECT_EQ ((*properties)[0]->getName(), "isMono");
    EXPECT_EQ (module->getCategory(), "Sound sources");
    EXPECT_EQ (module->getWidth(), 120);
    EXPECT_TRUE (module->isPrefab);
    EXPECT_FALSE (module->isContainer);

    setMono (*module, true);
    EXPECT_TRUE (dynamic_cast<Monophonic&> (*module).isMono());
    // The test disposes of the property itself; clearing the list afterwards leaves no pointer to
    // the deleted object in it.
    delete (*properties)[0];
    properties->clear();
}
