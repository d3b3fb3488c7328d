/*
 * Sums voices of one generator type into the output buffer, using either a single voice or one
 * voice per enabled note of the gate source. configurePins() fixes the pin order that process()
 * indexes and caches the output buffer. process() takes pitch, bend and gate first, clears the
 * buffer, then lets each active voice add its samples. The mono switch reaches the audio thread
 * through an atomic set by setMono(), which the property listener also calls.
 */
#include "modules/sound/OscillatorModule.h"

#include "graph/Event.h"
#include "graph/Pin.h"
#include "modules/sound/SoundIcons.h"
#include "modules/sound/PrefabSetup.h"
#include "modules/sound/SoundPins.h"
#include "modules/sound/dsp/Pulse.h"
#include "modules/sound/dsp/Sawtooth.h"
#include "modules/sound/dsp/Sine.h"
#include "modules/sound/dsp/WhiteNoise.h"

#include <cmath>

namespace
{
const char* const oscillatorDescription =
    "An electronic oscillator is a circuit that produces a periodic, oscillating signal, "
    "such as a sine wave, a square wave or a sawtooth. It converts direct current from a "
    "power supply into an alternating signal. Oscillators are everywhere: they set the "
    "pitch of synthesizers and electronic organs, keep time in quartz watches and "
    "computers, and generate the carriers of radio and television transmitters. Here the "
    "oscillator plays one voice per MIDI note gated by its A input, or a single voice in "
    "mono play.";

double noteFrequency (int semitones, float bend)
{
    // Note 69 gives 440 Hz, and 12 semitones more double it: 81 gives 880. The bend is a factor,
    // so 1 leaves the pitch alone.
    return 440.0 * std::exp2 ((double) (semitones - 69) / 12.0) * (double) bend;
}
}

template <typename T>
OscillatorModule<T>::OscillatorModule (double sampleRateToUse, int bufferSizeToUse, juce::Image* iconToOwn)
    : icon (iconToOwn)
{
    // Rounded through float because setSampleRate() receives a float and compares it with the
    // voice's rate; an unrounded double could differ and cause a needless update.
    const auto voiceRate = (double) (float) sampleRateToUse;
    for (auto& voice : noteVoices)
    {
        voice = std::make_unique<T> (voiceRate);
        voice->setVolume (0.0f);
    }

    monoVoice = std::make_unique<T> (voiceRate);

    PrefabSetup::apply (*this, sampleRateToUse, bufferSizeToUse, 120, 140);
    PrefabSetup::labelAtTopLeft (*this);
}

template <typename T>
OscillatorModule<T>::~OscillatorModule() = default;

template <typename T>
void OscillatorModule<T>::configurePins()
{
    // The position in this list is the index process() uses, so a pin inserted earlier would shift
    // the ones after it.
    SoundPins::addAll (*this, {
        { Terminal::VALUE, Terminal::IN,  "P",   "Pitch of the oscillator. Typical range [-64..64]" },
        { Terminal::VALUE, Terminal::IN,  "F",   "Frequency tune of the oscillator. Typical range [-2..2]" },
        { Terminal::VALUE, Terminal::IN,  "A",   "Amplitude of the oscillator. Requires a value or an ADSR module. Typical range [0..1]" },
        { Terminal::AUDIO, Terminal::OUT, "Out", "Audio output" },
        { Terminal::VALUE, Terminal::OUT, "V",   "Value out for modulation. Typical range [0..1]" },
        { Terminal::VALUE, Terminal::IN,  "Pb",  "Pitch bend input" },
        { Terminal::VALUE, Terminal::IN,  "Mod", "Shape modulation input" },
    }, this);

    createProperties();
    outputBuffer = pins[3]->buffer.get();
}

template <typename T>
void OscillatorModule<T>::eventReceived (Event* event)
{
    // The module owns the event it receives and only frees it: notes come from the gate source's
    // per-note data in process().
    delete event;
}

template <typename T>
void OscillatorModule<T>::setSampleRate (float rate)
{
    Module::setSampleRate (rate);

    // The mono voice stands for all of them, since the constructor and this method give every
    // voice the same rate.
    if (monoVoice->getSampleRate() == (double) rate)
        return;

    for (auto& voice : noteVoices)
        voice->setSampleRate (rate);

    monoVoice->setSampleRate (rate);
}

template <typename T>
void OscillatorModule<T>::process()
{
    if (pins.size() < 7)
        return;

    Pin* const pitchPin = pins[0];
    Pin* const finePin = pins[1];
    Pin* const amplitudePin = pins[2];
    Pin* const outPin = pins[3];
    Pin* const valuePin = pins[4];
    Pin* const bendPin = pins[5];

    if (SoundPins::readValue (finePin, fine))
        for (auto& voice : noteVoices)
            voice->setFine (fine);

    SoundPins::readValue (bendPin, bendFactor);

    gateSource = SoundPins::singleSource (amplitudePin);
    if (gateSource == nullptr)
    {
        SoundPins::clearOnce (outPin);
        return;
    }

    float pitch = 0.0f;
    // The fraction is cut off, so 2.9 shifts by 2 semitones. Without a value the last offset stays
    // in force.
    if (SoundPins::readValue (pitchPin, pitch))
        pitchOffset = (int) pitch;

    const int frames = SoundPins::framesFor (outPin, bufferSize);
    if (outputBuffer == nullptr || outputBuffer->getNumChannels() < 1 || frames <= 0)
        return;

    float* out = outputBuffer->getWritePointer (0);
    // Voices add to what is already in the buffer, so the previous block has to be cleared first.
    juce::FloatVectorOperations::clear (out, frames);

    // Pitch, bend, gate and volumes are read once per block, so each voice's
    // frequency and volume hold for the whole block and the voices run block-wise.
    if (mono)
    {
        monoVoice->setFrequency (noteFrequency (pitchOffset, bendFactor));
        monoVoice->setVolume (gateSource->getValue());
        monoVoice->addBlock (out, frames);
        // Taken from the block's last sample alone: -0.25 gives 0.75.
        SoundPins::writeValue (valuePin, std::abs (out[frames - 1] + 1.0f));
    }
    else
    {
        for (int note = 0; note < 128; ++note)
        {
            auto& voice = *noteVoices[(size_t) note];

            // A note sounds for as long as the gate source keeps it enabled, so a release tail has
            // to come from its falling data value. Once disabled, the voice is muted and skipped
            // from this same block on.
            if (gateSource->dataEnabled[note])
            {
                activeNotes[(size_t) note] = true;
                voice.setFrequency (noteFrequency (pitchOffset + note, bendFactor));
                voice.setVolume (gateSource->data[note]);
            }
            else if (activeNotes[(size_t) note])
            {
                activeNotes[(size_t) note] = false;
                voice.setVolume (0.0f);
            }

            if (activeNotes[(size_t) note])
                voice.addBlock (out, frames);
        }
    }

    outputBuffer->setNotClear();
}

template <typename T>
juce::String OscillatorModule<T>::getDescription()
{
    return oscillatorDescription;
}

template <typename T>
juce::Array<juce::PropertyComponent*>* OscillatorModule<T>::getProperties()
{
    if (monoProperty == nullptr)
        createProperties();

    monoComponent = monoProperty->offerIn (properties);
    return &properties;
}

template <typename T>
void OscillatorModule<T>::createProperties()
{
    monoProperty = std::make_unique<MonoProperty> (mono.load(), [this] (bool on) { setMono (on); });
}

template <typename T>
void OscillatorModule<T>::setMono (bool on)
{
    mono = on;
    // show() can change the value, whose listener calls back here; that second call finds the
    // value already equal, which ends the loop.
    if (monoProperty != nullptr)
        monoProperty->show (on);
}

template <typename T>
void OscillatorModule<T>::paint (juce::Graphics& g)
{
    Module::paint (g);

    if (icon != nullptr)
        SoundIcons::drawInBox (g, *icon);
}

// The member definitions live in this source file, so a further voice type has to be instantiated
// here as well.
template class OscillatorModule<Sine>;
template class OscillatorModule<Sawtooth>;
template class OscillatorModule<Pulse>;
template class OscillatorModule<WhiteNoise>;
