#pragma once

#include "graph/Event.h"
#include "graph/Module.h"
#include "graph/Pin.h"

#include <cmath>
#include <initializer_list>

/** How the control, logic, MIDI and display modules make their pins and send
    gate events. Pins are made on the message thread in configurePins();
    sendGate runs on whichever thread plays the gate. */
struct ControlPins
{
    /** One pin as a module's table lists it. */
    struct Spec
    {
        Terminal::TDirection direction;
        Terminal::TType type;
        const char* name;
        const char* help = "";
        bool listen = false;  // the module receives the events that arrive at it
    };

    /** Makes the pins in table order and places them with Module::addPin
        (inputs down the left edge, outputs down the right). */
    static void add (Module& module, std::initializer_list<Spec> specs)
    {
        for (const auto& spec : specs)
            add (module, spec);
    }

    static Pin* add (Module& module, const Spec& spec)
    {
        auto* pin = new Pin (spec.type);
        pin->direction = spec.direction;
        pin->name = juce::String::fromUTF8 (spec.name);
        pin->description = juce::String::fromUTF8 (spec.help);

        if (spec.listen)
            pin->addEventListener (&module);

        module.addPin (spec.direction, pin);
        return pin;
    }

    /** The pin at position, or null when the module has fewer pins. */
    static Pin* at (Module& module, size_t position) noexcept
    {
        return position < module.pins.size() ? module.pins[position] : nullptr;
    }

    /** A value input that counts as connected with any connection: the value
        of its first source (through terminal links), otherwise fallback. */
    static float readFirst (const Pin* input, float fallback = 0.0f) noexcept
    {
        return input != nullptr && ! input->connections.empty() && input->connections.front() != nullptr
                   ? input->connections.front()->getValue() : fallback;
    }

    /** A value input that counts as connected only with exactly one connection. */
    static float readSingle (const Pin* input, float fallback) noexcept
    {
        return input != nullptr && input->connections.size() == 1 && input->connections.front() != nullptr
                   ? input->connections.front()->getValue() : fallback;
    }

    static bool hasSingleSource (const Pin* input) noexcept
    {
        return input != nullptr && input->connections.size() == 1 && input->connections.front() != nullptr;
    }

    /** Writes v into output, or into the last pin of its terminal-link chain. */
    static void write (Pin* output, float v) noexcept
    {
        if (output == nullptr)
            return;

        for (int hop = 0; hop < Pin::maxTerminalLinkHops && output->terminalLink != nullptr; ++hop)
            output = output->terminalLink;

        // Published with a release store, not the default order's locked
        // exchange: live MIDI writes values into hundreds of modules per tick.
        output->value.store (v, std::memory_order_release);
    }

    /** A trigger: a clock event, or a gate whose velocity is above 0. */
    static bool isTrigger (const Event& event) noexcept
    {
        return event.type == Event::CLOCK || (event.type == Event::GATE && event.value > 0);
    }

    /** Rounds halves away from zero into lowest...highest. A NaN gives
        lowest and infinities the nearer end, so no float reaches an integer
        conversion outside its range. */
    static int roundClamped (float x, int lowest, int highest) noexcept
    {
        if (std::isnan (x))
            return lowest;

        const auto limited = juce::jlimit (static_cast<double> (lowest), static_cast<double> (highest), static_cast<double> (x));
        return static_cast<int> (std::round (limited));
    }

    /** Sends a copy of event to every pin linked to output (each receiver owns its copy). */
    static void sendToAll (Pin* output, const Event& event)
    {
        if (output == nullptr)
            return;

        for (size_t i = 0; i < output->connections.size(); ++i)
            if (auto* target = output->connections[i])
                target->sendEvent (new Event (event));
    }

    /** The naming of a one-line module: the component name and the "Name"
        property value; the module keeps the name for its caption itself. */
    static void renameOneLine (Module& module, const juce::String& newName)
    {
        module.juce::Component::setName (newName);

        if (module.nameValue != nullptr)
            module.nameValue->setValue (newName);
    }

    /** A one-line module's caption: "name = what it holds". */
    static void showCaption (Module& module, const juce::String& name, const juce::String& content)
    {
        module.nameLabel->setText (name + " = " + content, juce::dontSendNotification);
    }

    /** The two gate outputs shared by the keyboard, pad, clock and timer. */
    static void addGateOutputs (Module& module)
    {
        add (module, { { Terminal::OUT, Terminal::VALUE, "G", "Gate value out. Contains velocity and note value as well.", true },
                       { Terminal::OUT, Terminal::EVENT, "E", "Event out. Contains the velocity and note values of all 128 notes as well.", true } });
    }

    /** The gate routines of a module whose pins 0 and 1 are addGateOutputs'. */
    static void gateOn (Module& module, int velocity, int note)
    {
        sendGate (at (module, 0), at (module, 1), "gate on", velocity, note);
    }

    static void gateOff (Module& module, int note)
    {
        sendGate (at (module, 0), at (module, 1), "gate off", 0, note);
    }

    /** Writes the gate value (the velocity, 0 for a gate off) and the note into
        the value output (at the end of its terminal links) and sends a gate
        event named eventName ("gate on" or "gate off"), a copy to every pin
        linked to the event output. */
    static void sendGate (Pin* valueOutput, Pin* eventOutput, const char* eventName, int velocity, int note)
    {
        if (valueOutput != nullptr)
        {
            auto* target = valueOutput;

            for (int hop = 0; hop < Pin::maxTerminalLinkHops && target->terminalLink != nullptr; ++hop)
                target = target->terminalLink;

            target->value = static_cast<float> (velocity);
            target->note = note;
        }

        if (eventOutput == nullptr)
            return;

        Event event;
        event.type = Event::GATE;
        event.name = eventName;
        event.value = velocity;
        event.note = note;
        event.number = 1;

        for (size_t i = 0; i < eventOutput->connections.size(); ++i)
            eventOutput->connections[i]->sendEvent (new Event (event));
    }
};
