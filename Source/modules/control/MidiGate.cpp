/*
 * Turns live notes into a gate value on the first pin and gate events on the second. liveNoteOn()
 * and liveNoteOff() share heldNotes, which keeps the gate open until the last note is released,
 * and gateActive, which colours the lamp. eventReceived() is a separate path: it forwards events
 * of the chosen channel and leaves the gate value and the held notes alone.
 */
#include "modules/control/MidiGate.h"

#include "graph/Event.h"
#include "modules/control/ControlIcon.h"
#include "modules/control/ControlPins.h"
#include "modules/control/HeardEventSend.h"
#include "modules/sound/PrefabSetup.h"
#include "modules/sound/SoundPins.h"

namespace
{
    /** The channel of a note, controller or pitch-wheel message, else 1. */
    int channelOf (const juce::MidiMessage& message)
    {
        if (message.getRawDataSize() < 1)
            return 1;

        // The upper four bits give the kind of message, the lower four the channel counted from 0:
        // 0x93 is a note on for channel 4.
        const int status = message.getRawData()[0] & 0xF0;
        // Note off, note on, controller and pitch wheel; a program change such as 0xC2 therefore
        // counts as channel 1.
        const bool carriesChannel = status == 0x80 || status == 0x90 || status == 0xB0 || status == 0xE0;
        return carriesChannel ? (message.getRawData()[0] & 0x0F) + 1 : 1;
    }

    void drawLamp (juce::Graphics& g, juce::Component& module, juce::Colour fill)
    {
        // On a 120 x 140 module the lamp starts at 106, 126, leaving 4 pixels to the right and
        // below.
        const juce::Rectangle<float> lamp ((float) module.getWidth() - 14.0f, (float) module.getHeight() - 14.0f, 10.0f, 10.0f);
        g.setColour (fill);
        g.fillEllipse (lamp);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
        g.drawEllipse (lamp, 1.0f);
    }
}

MidiGate::MidiGate()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140);
    channelValue = channel.load();

    channelEdited = std::make_unique<ValueCallback> (channelValue, [this] (juce::Value& edited)
    {
        const int typed = edited.toString().getIntValue();
        channel = typed < 2 ? 1 : typed;

        // A slider may deliver 3.0 as a double; it is replaced by the integer 3, and the
        // notification after that changes nothing.
        if ((int) edited.getValue() != channel.load() || ! edited.getValue().isInt())
            edited = channel.load();
    });
}

juce::Array<juce::PropertyComponent*>* MidiGate::getProperties()
{
    properties.clear();
    properties.add (new juce::SliderPropertyComponent (channelValue, "channel", 1.0, 16.0, 1.0));
    return &properties;
}

void MidiGate::setChannel (int newChannel)
{
    // Only the lower end is limited here. A channel of 20 is kept, and the note messages built
    // below use 16.
    channel = juce::jmax (1, newChannel);
    channelValue = channel.load();
}

void MidiGate::liveNoteOn (int note, int velocity)
{
    heldNotes.insert (note);

    // Further notes of a chord find the gate open and cause no repaint.
    if (! gateActive)
    {
        gateActive = true;
        repaint();
    }

    auto* gate = ControlPins::at (*this, 0);
    auto* events = ControlPins::at (*this, 1);
    const int clamped = juce::jlimit (1, 16, channel.load());

    if (gate != nullptr)
    {
        auto* target = gate;
        // Follows the terminal links to the last pin; the hop limit ends the walk even if links
        // form a ring.
        for (int hop = 0; hop < Pin::maxTerminalLinkHops && target->terminalLink != nullptr; ++hop)
            target = target->terminalLink;
        // Release stores: a plain write on x86, where the default order's
        // locked exchange dominated a note reaching every gate of a patch.
        target->value.store ((float) velocity, std::memory_order_release);
        // The note number stays on the module's own pin, while the velocity went to the end of the
        // links.
        gate->note.store (note, std::memory_order_release);
    }

    if (events == nullptr)
        return;

    sendHeardEvent (*events, [&]
    {
        auto* event = new Event();
        event->name = "gate on";
        event->type = Event::GATE;
        // MIDI data bytes hold 0 to 127, so the message is cut to fit while the event's own fields
        // are not: note 130 is sent as 2 but stays 130 in event->note.
        event->message = juce::MidiMessage::noteOn (clamped, note & 127, (juce::uint8) juce::jmin (velocity, 127));
        event->value = velocity;
        event->note = note;
        return event;
    });
}

void MidiGate::liveNoteOff (int note)
{
    // One note off releases the note, however often it was struck.
    heldNotes.erase (note);

    if (auto* events = ControlPins::at (*this, 1))
    {
        sendHeardEvent (*events, [&]
        {
            auto* event = new Event();
            event->name = "gate off";
            event->type = Event::GATE;
            event->message = juce::MidiMessage::noteOff (juce::jlimit (1, 16, channel.load()), note & 127, (juce::uint8) 0);
            event->value = 0;
            event->note = note;
            return event;
        });
    }

    // With C and E held, releasing C sends its gate off event but leaves the value; releasing E
    // then writes 0.
    if (heldNotes.empty() && gateActive)
    {
        if (auto* gate = ControlPins::at (*this, 0))
            SoundPins::writeValue (gate, 0.0f);

        gateActive = false;
        repaint();
    }
}

void MidiGate::eventReceived (Event* event)
{
    if (event == nullptr)
        return;

    // Owns the event from here on, so it is freed whether or not the channel matches.
    const std::unique_ptr<Event> owned (event);

    if (channelOf (event->message) == channel.load())
        if (auto* events = ControlPins::at (*this, 1))
            events->sendEvent (new Event (event));
}

void MidiGate::paint (juce::Graphics& g)
{
    Module::paint (g);
    ControlIcon::draw (*this, g);
    drawLamp (g, *this, gateActive ? juce::Colours::yellow : juce::Colours::darkgrey);
}

void MidiGate::configurePins()
{
    ControlPins::add (*this, { { Terminal::OUT, Terminal::VALUE, "G" },
                               { Terminal::OUT, Terminal::EVENT, "E" } });
}

juce::String MidiGate::getCategory()   { return "MIDI"; }
