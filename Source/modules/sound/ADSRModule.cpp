/*
 * Turns gate events into envelope levels, written to the output pin once per block.
 * eventReceived() only opens and closes envelopes and counts held keys; process() then takes the
 * settings from the pins, steps the envelopes and publishes the result. Settings are stored in
 * seconds and handed on as sample counts, to the mono envelope and the note envelopes alike, so a
 * switch of play mode finds both up to date. Pins are addressed by number, so the order in
 * configurePins() has to match the indexes used elsewhere.
 */
#include "modules/sound/ADSRModule.h"

#include "graph/Event.h"
#include "graph/Pin.h"
#include "modules/sound/SoundIcons.h"
#include "modules/sound/PrefabSetup.h"
#include "modules/sound/SoundPins.h"

#include <cmath>

namespace
{
const char* const adsrDescription =
    "The loudness and the spectrum of an acoustic instrument change over the time a note "
    "sounds: a plucked string is loudest at once and fades, a bowed string swells. "
    "Synthesizers shape this with an envelope generator, whose output controls the volume "
    "(or a filter) of a voice. The ADSR envelope has four parameters. Attack (A) is the "
    "time from nothing to the peak after the key is pressed. Decay (D) is the time in "
    "which the level then falls to the sustain level. Sustain (S) is the level held for "
    "as long as the key stays down. Release (R) is the time in which the level falls to "
    "zero after the key is released. Connect gate events (from a keyboard, a MIDI gate or "
    "a sequencer) to G, and the output to the A input of an oscillator or sampler; in "
    "polyphonic play every note gets an envelope of its own.";

// A float setting changes unless it is equal; NaN never equals and always changes.
bool changes (float stored, float incoming) noexcept
{
    return ! (stored == incoming);
}
}

ADSRModule::ADSRModule (double sampleRateToUse, int bufferSizeToUse)
{
    PrefabSetup::apply (*this, sampleRateToUse, bufferSizeToUse, 120, 140, "ADSR");

    // The property takes its starting state from mono, and applyAllSettings() multiplies by
    // sampleRate, so both follow the setup call that is given the rate.
    createProperties();
    applyAllSettings();
    icon = SoundIcons::get (SoundIcons::Role::envelope);
}

ADSRModule::~ADSRModule() = default;

void ADSRModule::applyAllSettings()
{
    const auto samples = [this] (float seconds) { return (float) ((double) seconds * sampleRate); };
    forEachEnvelope ([&] (WireBank::ADSR& e) { e.setAttack (samples (attack)); });
    forEachEnvelope ([&] (WireBank::ADSR& e) { e.setDecay (samples (decay)); });
    forEachEnvelope ([&] (WireBank::ADSR& e) { e.setRelease (samples (release)); });
    forEachEnvelope ([&] (WireBank::ADSR& e) { e.setSustain (sustain); });
}

void ADSRModule::setSampleRate (float rate)
{
    // Compared before the base class receives the new rate, while sampleRate can still hold the
    // old one.
    const bool rateChanged = sampleRate != (double) rate;
    Module::setSampleRate (rate);

    if (rateChanged)
        applyAllSettings();
}

void ADSRModule::applyAttack (float seconds)
{
    // process() calls this in each block that delivers a value, so the test spares updating 129
    // envelopes when nothing moved.
    if (! changes (attack, seconds))
        return;

    attack = seconds;
    const auto length = (float) ((double) seconds * sampleRate);
    forEachEnvelope ([length] (WireBank::ADSR& e) { e.setAttack (length); });
}

void ADSRModule::applyDecay (float seconds)
{
    if (! changes (decay, seconds))
        return;

    decay = seconds;
    const auto length = (float) ((double) seconds * sampleRate);
    forEachEnvelope ([length] (WireBank::ADSR& e) { e.setDecay (length); });
}

void ADSRModule::applySustain (float level)
{
    if (! changes (sustain, level))
        return;

    // Sustain is a level and not a time, so it is passed on unscaled.
    sustain = level;
    forEachEnvelope ([level] (WireBank::ADSR& e) { e.setSustain (level); });
}

void ADSRModule::applyRelease (float seconds)
{
    if (! changes (release, seconds))
        return;

    release = seconds;
    const auto length = (float) ((double) seconds * sampleRate);
    forEachEnvelope ([length] (WireBank::ADSR& e) { e.setRelease (length); });
}

void ADSRModule::configurePins()
{
    // The first letter picks the kind: G takes events, the others values. The order gives G index
    // 0, A to R indexes 1 to 4, and Out index 5.
    for (const char* name : { "G", "A", "D", "S", "R" })
        addPin (Terminal::IN, SoundPins::make (name[0] == 'G' ? Terminal::EVENT : Terminal::VALUE, name, {}, this));

    addPin (Terminal::OUT, SoundPins::make (Terminal::VALUE, "Out", {}, this));
}

void ADSRModule::eventReceived (Event* event)
{
    // Takes ownership before the checks, so each early return below still deletes the event.
    std::unique_ptr<Event> owned (event);

    if (event == nullptr || event->type != Event::GATE || pins.size() < 6)
        return;

    const int note = event->note;
    const int velocity = event->value;
    // mono is atomic and can change on another thread. One read keeps the range check and the
    // later indexing in agreement; with two, an unchecked note could index noteEnvelopes.
    const bool polyphonic = ! mono;

    // A note outside 0...127 has no envelope and no per-note entry.
    if (polyphonic && ! Pin::isValidNote (note))
        return;

    // A velocity of zero counts as the release of the key.
    if (velocity > 0)
    {
        if (! polyphonic)
        {
            // A key pressed while another is held only raises the count; the running envelope is
            // not restarted.
            if (heldKeys == 0)
                monoEnvelope.gateOn (velocity);
        }
        else
        {
            // Marks the note as sounding. The flag stays set through the release, until process()
            // finds the envelope idle.
            pins[5]->dataEnabled[note] = true;
            noteEnvelopes[(size_t) note].gateOn (velocity);
        }

        ++heldKeys;
    }
    else
    {
        if (polyphonic)
            noteEnvelopes[(size_t) note].gateOff();
        else
            monoEnvelope.gateOff();

        // A release without a matching press must not take the count below zero: at -1 the next
        // mono press would fail the test for 0 and stay silent.
        if (heldKeys > 0)
            --heldKeys;
    }
}

void ADSRModule::process()
{
    if (pins.size() < 6)
        return;

    // Settings are read before any envelope is stepped, so they act within this block. A negative
    // value counts by its size: -0.2 s works as 0.2 s.
    float setting = 0.0f;
    if (SoundPins::readValue (pins[1], setting)) applyAttack (std::abs (setting));
    if (SoundPins::readValue (pins[2], setting)) applyDecay (std::abs (setting));
    if (SoundPins::readValue (pins[3], setting)) applySustain (std::abs (setting));
    if (SoundPins::readValue (pins[4], setting)) applyRelease (std::abs (setting));

    Pin* const out = pins[5];
    const int frames = juce::jmax (0, bufferSize);

    if (mono)
    {
        // The envelope advances through all frames, but only its level at the end of the block is
        // written. With no frames the pin keeps its value.
        float last = out->value;
        for (int i = 0; i < frames; ++i)
            last = monoEnvelope.process();

        if (frames > 0)
            SoundPins::writeValue (out, last);
        return;
    }

    // The pin's single value is the loudest sounding note: levels of 0.3 and 0.7 give 0.7, and no
    // sounding note gives 0.
    float peak = 0.0f;

    for (int note = 0; note < 128; ++note)
    {
        auto& envelope = noteEnvelopes[(size_t) note];

        // Stepped frame by frame until the block ends or the envelope falls idle;
        // the first frame that finds it idle clears the note's flag.
        for (int i = 0; i < frames; ++i)
        {
            if (envelope.stage == WireBank::ADSR::idle)
            {
                out->dataEnabled[note] = false;
                break;
            }

            out->data[note] = envelope.process();
        }

        // The flag is tested because data still holds the last level of a note that has gone idle.
        if (out->dataEnabled[note] && out->data[note] > peak)
            peak = out->data[note];
    }

    SoundPins::writeValue (out, peak);
}

juce::String ADSRModule::getDescription()
{
    return adsrDescription;
}

juce::Array<juce::PropertyComponent*>* ADSRModule::getProperties()
{
    if (monoProperty == nullptr)
        createProperties();

    monoComponent = monoProperty->offerIn (properties);
    return &properties;
}

void ADSRModule::createProperties()
{
    monoProperty = std::make_unique<MonoProperty> (mono.load(), [this] (bool on) { setMono (on); });
}

void ADSRModule::setMono (bool on)
{
    mono = on;
    if (monoProperty != nullptr)
        monoProperty->show (on);
}

void ADSRModule::paint (juce::Graphics& g)
{
    Module::paint (g);

    SoundIcons::drawInBox (g, icon);
}
