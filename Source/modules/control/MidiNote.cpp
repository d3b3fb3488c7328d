#include "modules/control/MidiNote.h"

#include "graph/Event.h"
#include "modules/control/ControlIcon.h"
#include "modules/control/ControlPins.h"
#include "modules/control/HeardEventSend.h"
#include "modules/sound/PrefabSetup.h"
#include "modules/sound/SoundPins.h"

#include <array>
#include <cmath>

namespace
{
    /** Equal-tempered frequencies at A4 = 440 Hz of every note a pin carries,
        worked out once: a live note reaches every note module of the patch. */
    const std::array<float, Pin::numNotes>& liveNoteFrequencies()
    {
        static const auto table = []
        {
            std::array<float, Pin::numNotes> frequencies {};
            for (int note = 0; note < Pin::numNotes; ++note)
                frequencies[(size_t) note] = 440.0f * std::pow (2.0f, (float) (note - 69) / 12.0f);
            return frequencies;
        }();

        return table;
    }
}

MidiNote::MidiNote()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140);
}

void MidiNote::paint (juce::Graphics& g)
{
    Module::paint (g);
    ControlIcon::draw (*this, g);
}

void MidiNote::configurePins()
{
    // The pitch output is an audio pin made by the plain form of addPin.
    addPin (Terminal::OUT);
    pins.back()->name = "P";
    ControlPins::add (*this, { { Terminal::OUT, Terminal::VALUE, "V", "", true } });
}

void MidiNote::liveNote (int note)
{
    if (note == 0 || ! Pin::isValidNote (note))
        return;

    if (auto* valueOut = ControlPins::at (*this, 1))
    {
        valueOut->data[note] = liveNoteFrequencies()[(size_t) note];
        SoundPins::writeValue (valueOut, (float) note);
    }

    if (auto* events = ControlPins::at (*this, 0))
    {
        sendHeardEvent (*events, [note]
        {
            auto* event = new Event();
            event->name = "note";
            event->type = Event::NOTE;
            event->value = note;
            return event;
        });
    }
}

void MidiNote::eventReceived (Event* event)   { delete event; }
juce::String MidiNote::getCategory()   { return "MIDI"; }
