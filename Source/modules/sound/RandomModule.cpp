/*
 * Renders a random generator into an audio pin block by block and, on a separate path, answers
 * incoming note gates with random notes. The rendering path takes frequency and volume from the
 * value pins first, then fills the buffer and reports the block's last sample on V. The gate path
 * uses a table indexed by the incoming note, so a gate-off can repeat the note its gate-on sent.
 * Both paths return early while their output pin is still null.
 */
#include "modules/sound/RandomModule.h"

#include "graph/Event.h"
#include "graph/Pin.h"
#include "modules/sound/SoundIcons.h"
#include "modules/sound/PrefabSetup.h"
#include "modules/sound/SoundPins.h"

#include <cmath>

RandomModule::RandomModule (double sampleRateToUse, int bufferSizeToUse)
    : source (std::make_unique<Wirebank::Random> (sampleRateToUse, bufferSizeToUse))
{
    // Starting values, in force until F or A delivers a reading.
    source->setFrequency (440.0);
    source->setVolume (0.5f);
    sentNotes.fill (-1);
    PrefabSetup::apply (*this, sampleRateToUse, bufferSizeToUse, 120, 140, "Random");
    icon = SoundIcons::get (SoundIcons::Role::random);
}

RandomModule::~RandomModule() = default;

void RandomModule::configurePins()
{
    gateIn = SoundPins::make (Terminal::EVENT, "G", "Gate event in (use ADSR or Gate module for triggering.", this);
    frequencyIn = SoundPins::make (Terminal::VALUE, "F", {}, this);
    amplitudeIn = SoundPins::make (Terminal::VALUE, "A", {}, this);
    audioOut = SoundPins::make (Terminal::AUDIO, "Out", {}, this);
    valueOut = SoundPins::make (Terminal::VALUE, "V", {}, this);
    notesOut = SoundPins::make (Terminal::EVENT, "R", "Produces random node values on each trigger. Typical range [0..127].", this);

    addPin (Terminal::IN, gateIn);
    addPin (Terminal::IN, frequencyIn);
    addPin (Terminal::IN, amplitudeIn);
    addPin (Terminal::OUT, audioOut);
    addPin (Terminal::OUT, valueOut);
    addPin (Terminal::OUT, notesOut);
}

void RandomModule::setSampleRate (float rate)
{
    Module::setSampleRate (rate);
    source->setSampleRate (rate);
}

// Each connected pin gets its own heap copy, because a receiver takes ownership, as
// eventReceived() does here.
void RandomModule::sendGate (const juce::String& name, int value, int note)
{
    std::unique_ptr<Event> event (new Event());
    event->type = Event::GATE;
    event->name = name;
    event->value = value;
    event->note = note;

    for (size_t i = 0; i < notesOut->connections.size(); ++i)
        notesOut->connections[i]->sendEvent (new Event (event.get()));
}

void RandomModule::eventReceived (Event* event)
{
    // Takes ownership before the checks, so an ignored event is freed too.
    std::unique_ptr<Event> owned (event);

    if (event == nullptr || event->type != Event::GATE || notesOut == nullptr)
        return;

    // Incoming notes outside 0...127 cannot be paired with their gate-off.
    const int incoming = event->note;
    if (! Pin::isValidNote (incoming))
        return;

    if (event->value > 0)
    {
        const int note = noteRandom.nextInt (127);
        sentNotes[(size_t) incoming] = note;
        sendGate ("gate on", 64, note);
    }
    else
    {
        // If incoming 60 was answered with 17, its gate-off sends 17 again; -1 means nothing is
        // held, so a repeated gate-off sends nothing.
        const int note = sentNotes[(size_t) incoming];
        if (note < 0)
            return;

        sentNotes[(size_t) incoming] = -1;
        sendGate ("gate off", 0, note);
    }
}

void RandomModule::process()
{
    if (audioOut == nullptr)
        return;

    float setting = 0.0f;
    if (SoundPins::readValue (frequencyIn, setting))
        source->setFrequency ((double) setting);
    if (SoundPins::readValue (amplitudeIn, setting))
        source->setVolume (std::abs (setting));

    auto* buffer = audioOut->buffer.get();
    const bool writesAudio = buffer != nullptr && buffer->getNumChannels() > 0;
    // Without an audio buffer the source still runs for bufferSize frames, so V keeps moving.
    const int frames = writesAudio ? SoundPins::framesFor (audioOut, bufferSize) : juce::jmax (0, bufferSize);
    float* out = writesAudio ? buffer->getWritePointer (0) : nullptr;
    float x = 0.0f;

    for (int i = 0; i < frames; ++i)
    {
        x = source->process();
        if (out != nullptr)
            out[i] = x;
    }

    if (frames > 0)
    {
        if (writesAudio)
            buffer->setNotClear();

        // A last sample of -0.25 gives 0.75 on V; an empty block leaves V as it was.
        SoundPins::writeValue (valueOut, std::abs (x + 1.0f));
    }
}

void RandomModule::paint (juce::Graphics& g)
{
    Module::paint (g);

    SoundIcons::drawInBox (g, icon);
}
