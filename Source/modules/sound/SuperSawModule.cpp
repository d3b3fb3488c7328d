/*
 * Renders stacks of seven detuned sawtooth voices into a stereo pair. process() reads the pins
 * into the public fields, lets layout() turn detune, mix and width into per-voice offsets and
 * gains when they move, then sets frequencies and volumes and has renderStack() add each sounding
 * stack to the cleared output buffers. In mono mode one stack follows the gate's single value;
 * otherwise each of the 128 notes has its own stack, gated by the source's per-note data. The
 * offsets and gains are shared by all stacks, so layout() must run before frequencies are set.
 */
#include "modules/sound/SuperSawModule.h"

#include "graph/Pin.h"
#include "modules/sound/SoundIcons.h"
#include "modules/sound/PrefabSetup.h"
#include "modules/sound/SoundPins.h"

#include <cmath>

namespace
{
// Voice order: 0, 2, 5 lean left, 1, 4, 6 lean right, 3 is the centre.
constexpr float detuneSteps[SuperSawModule::voicesPerNote] = { -50.0f, -33.333336f, -16.666668f, 0.0f, 16.666668f, 33.333336f, 50.0f };
// Each side gets flat and sharp voices: at full detune the left has -50, -16.7 and +33.3 cents,
// the right the mirrored set.
constexpr bool leansLeft[SuperSawModule::voicesPerNote] = { true, false, true, false, false, true, false };
constexpr int centreVoice = 3;

// Equal temperament around note 69: 69 gives 440 Hz, 81 gives 880 Hz and 60 about 261.6 Hz.
double noteFrequency (int semitones)
{
    return 440.0 * std::exp2 ((double) (semitones - 69) / 12.0);
}
}

SuperSawModule::SuperSawModule (double sampleRateToUse, int bufferSizeToUse)
{
    // Rounded through float because setSampleRate() receives a float and compares for equality; an
    // unrounded double could differ from the same rate.
    const auto voiceRate = (double) (float) sampleRateToUse;
    for (auto& voice : monoVoices)
        voice = std::make_unique<Sawtooth> (voiceRate);

    for (auto& stack : noteVoices)
        for (auto& voice : stack)
        {
            voice = std::make_unique<Sawtooth> (voiceRate);
            voice->setVolume (0.0f);
        }

    PrefabSetup::apply (*this, sampleRateToUse, bufferSizeToUse, 120, 140, "SuperSaw");
    PrefabSetup::labelAtTopLeft (*this);

    // process() calls layout() only after a control has moved, so the gains for the default
    // settings have to be computed here.
    layout();
    icon = SoundIcons::get (SoundIcons::Role::sawWave);
}

SuperSawModule::~SuperSawModule() = default;

void SuperSawModule::configurePins()
{
    // process() addresses these pins by position, 0 to 8, so their order is fixed.
    SoundPins::addAll (*this, {
        { Terminal::VALUE, Terminal::IN,  "P", "Pitch-Transpose in Halbtoenen." },
        { Terminal::VALUE, Terminal::IN,  "F", "Fine in Hz, additiv auf die Grundfrequenz." },
        { Terminal::VALUE, Terminal::IN,  "A", "Gate-/Volume-Pin (z.B. von MIDI-Gate oder ADSR)." },
        { Terminal::VALUE, Terminal::IN,  "D", "Detune 0..1 -> 0..50 Cent Spread zwischen den 7 Stimmen." },
        { Terminal::VALUE, Terminal::IN,  "M", "Mix 0..1. Center vs Side-Voices. 0=nur Center, 1=nur Sides." },
        { Terminal::VALUE, Terminal::IN,  "W", "Stereo-Width 0..1. 0=Mono, 1=volle Auffaecherung." },
        { Terminal::AUDIO, Terminal::OUT, "L", "" },
        { Terminal::AUDIO, Terminal::OUT, "R", "" },
        { Terminal::VALUE, Terminal::OUT, "V", "Peak-Monitor (Block-letzter Wert, mono-summiert)." },
    }, this);

    createProperties();
    // Non-owning pointers to the buffers that pins 6 and 7 hold; process() writes its audio
    // through them.
    leftBuffer = pins[6]->buffer.get();
    rightBuffer = pins[7]->buffer.get();
}

void SuperSawModule::setSampleRate (float rate)
{
    Module::setSampleRate (rate);

    // The first voice can stand for all 903 because they are given their rate together, here and
    // in the constructor.
    if (monoVoices[0]->getSampleRate() == (double) rate)
        return;

    for (auto& voice : monoVoices)
        voice->setSampleRate (rate);

    for (auto& stack : noteVoices)
        for (auto& voice : stack)
            voice->setSampleRate (rate);
}

// A negative note selects the mono stack. There is no range check, so note must be at most 127 and
// voice 0 to 6.
Sawtooth& SuperSawModule::getVoice (int note, int voice) noexcept
{
    auto& stack = note < 0 ? monoVoices : noteVoices[(size_t) note];
    return *stack[(size_t) voice];
}

void SuperSawModule::layout()
{
    for (int k = 0; k < voicesPerNote; ++k)
        voiceOffsets[(size_t) k] = detune * detuneSteps[k];

    const float m = juce::jlimit (0.0f, 1.0f, mix);
    const float w = juce::jlimit (0.0f, 1.0f, width);
    // Mix fades the centre from 0.7 to 0.15 and raises the sides from 0 to 0.3 along a curve: at
    // 0.5 the centre has 0.425 and each side voice 0.3325. The centre is therefore still audible
    // at full mix.
    const float centreGain = 0.7f - 0.55f * m;
    const float sideGain = 1.03f * m - 0.73f * m * m;
    const float quarterPi = juce::MathConstants<float>::pi / 4.0f;
    // Cosine and sine of one angle keep a voice's total power constant wherever it sits. Width 0
    // puts both sides at 45 degrees, so left and right are equal; width 1 gives angles of 0 and 90
    // degrees, so each side voice sounds in one channel only.
    const float leftAngle = (1.0f - w) * quarterPi;
    const float rightAngle = (1.0f + w) * quarterPi;

    for (int k = 0; k < voicesPerNote; ++k)
    {
        const float angle = k == centreVoice ? quarterPi : (leansLeft[k] ? leftAngle : rightAngle);
        const float gain = k == centreVoice ? centreGain : sideGain;
        leftGains[(size_t) k] = gain * std::cos (angle);
        rightGains[(size_t) k] = gain * std::sin (angle);
    }
}

void SuperSawModule::updateVoiceFrequencies (int note, double baseFrequency)
{
    if (note > 127)
        return;

    auto& stack = note < 0 ? monoVoices : noteVoices[(size_t) note];
    // The offset in cents scales the base, while fine adds the same number of Hz to each voice. At
    // 440 Hz, an offset of 25 cents and a fine of 2 give about 448.4 Hz.
    for (int k = 0; k < voicesPerNote; ++k)
        stack[(size_t) k]->setFrequency (baseFrequency * std::exp2 ((double) voiceOffsets[(size_t) k] / 1200.0) + (double) fine);
}

// Adds to what left and right already hold, which is how several notes mix; the caller must clear
// both before the first stack.
void SuperSawModule::renderStack (Stack& stack, float* left, float* right, int frames)
{
    // The seven voices run side by side, so their independent sums overlap in
    // the processor; each frame still adds the voices in their order.
    Sawtooth* voices[voicesPerNote];
    for (int k = 0; k < voicesPerNote; ++k)
        voices[k] = stack[(size_t) k].get();

    for (int f = 0; f < frames; ++f)
    {
        float l = left[f], r = right[f];

        for (int k = 0; k < voicesPerNote; ++k)
        {
            const float x = voices[k]->process();
            l += x * leftGains[(size_t) k];
            r += x * rightGains[(size_t) k];
        }

        left[f] = l;
        right[f] = r;
    }
}

void SuperSawModule::process()
{
    if (sampleRate <= 0.0 || bufferSize <= 0 || pins.size() < 9)
        return;

    float value = 0.0f;
    // The cast drops the fraction towards zero, so 2.9 transposes by 2 and -0.5 by 0. An
    // unconnected pin leaves the last pitch in place.
    if (SoundPins::readValue (pins[0], value))
        pitch = (int) value;
    SoundPins::readValue (pins[1], fine);

    bool layoutChanged = false;
    for (auto [pin, field] : { std::pair<Pin*, float*> { pins[3], &detune }, { pins[4], &mix }, { pins[5], &width } })
    {
        if (SoundPins::readValue (pin, value))
        {
            value = juce::jlimit (0.0f, 1.0f, value);
            // Changes up to 0.0001 are ignored to spare the trigonometry in layout(). The
            // comparison is with the last accepted value, so a slow drift still gets through once
            // it adds up.
            if (std::abs (value - *field) > 0.0001f)
            {
                *field = value;
                layoutChanged = true;
            }
        }
    }

    if (layoutChanged)
        layout();

    gateSource = SoundPins::singleSource (pins[2]);
    // Without a single gate source nothing is rendered, and the voices do not advance.
    if (gateSource == nullptr)
    {
        SoundPins::clearOnce (pins[6]);
        SoundPins::clearOnce (pins[7]);
        return;
    }

    const int frames = juce::jmin (SoundPins::framesFor (pins[6], bufferSize), SoundPins::framesFor (pins[7], bufferSize));
    if (leftBuffer == nullptr || rightBuffer == nullptr || frames <= 0)
        return;

    leftBuffer->setNotClear();
    rightBuffer->setNotClear();
    float* left = leftBuffer->getWritePointer (0);
    float* right = rightBuffer->getWritePointer (0);
    juce::FloatVectorOperations::clear (left, frames);
    juce::FloatVectorOperations::clear (right, frames);

    if (mono)
    {
        // Here pitch is itself the note number, so 69 plays 440 Hz; in the polyphonic branch below
        // it is added to each note as a transposition.
        updateVoiceFrequencies (-1, noteFrequency (pitch));
        const float volume = gateSource->getValue();
        for (auto& voice : monoVoices)
            voice->setVolume (volume);

        renderStack (monoVoices, left, right, frames);
    }
    else
    {
        for (int note = 0; note < 128; ++note)
        {
            auto& stack = noteVoices[(size_t) note];

            // An enabled note takes its pitch and volume anew in each block. One that has just
            // been disabled is muted once and drops out of activeNotes, so its stack is skipped
            // from this block on and two held notes cost 14 voices, not 896.
            if (gateSource->dataEnabled[note])
            {
                activeNotes[(size_t) note] = true;
                updateVoiceFrequencies (note, noteFrequency (pitch + note));
                for (auto& voice : stack)
                    voice->setVolume (gateSource->data[note]);
            }
            else if (activeNotes[(size_t) note])
            {
                activeNotes[(size_t) note] = false;
                for (auto& voice : stack)
                    voice->setVolume (0.0f);
            }

            if (activeNotes[(size_t) note])
                renderStack (stack, left, right, frames);
        }
    }

    // Reading the last frame relies on the earlier check that frames is above zero. The channels
    // are summed before abs, so 0.5 and -0.5 report 0.
    SoundPins::writeValue (pins[8], std::abs (left[frames - 1] + right[frames - 1]));
}

juce::String SuperSawModule::getDescription()
{
    return "7-voice Supersaw. Pins: P=Pitch (Halbtoene), F=Fine (Hz), A=Gate (von MIDI-Gate/ADSR, polyphon ueber "
           "dataEnabled[]), D=Detune 0..1 (= 0..50 Cent Spread), M=Mix 0..1 (Center vs Sides), W=Width 0..1 "
           "(Stereo-Spread). Outputs L, R audio plus V (Peak-Monitor).";
}

juce::Array<juce::PropertyComponent*>* SuperSawModule::getProperties()
{
    if (monoProperty == nullptr)
        createProperties();

    monoComponent = monoProperty->offerIn (properties);
    return &properties;
}

void SuperSawModule::createProperties()
{
    // Starts from the current mode, so building the property again does not reset it. User edits
    // return through setMono().
    monoProperty = std::make_unique<MonoProperty> (mono.load(), [this] (bool on) { setMono (on); });
}

void SuperSawModule::setMono (bool on)
{
    // The mode is stored before the property is updated, and it is stored even when no property
    // exists yet. It is atomic because process() reads it.
    mono = on;
    if (monoProperty != nullptr)
        monoProperty->show (on);
}

void SuperSawModule::paint (juce::Graphics& g)
{
    Module::paint (g);

    SoundIcons::drawInBox (g, icon);
}
