/*
 * Lets tests run single modules without an engine or an editor, by building the pins and events
 * around them by hand. A Rig owns the pins that feed a module's inputs and the recorders that
 * listen to its event outputs, while the free functions build an event and push it into an input.
 * Connections are plain pointers, so the Rig must live for as long as the module is processed.
 */
#pragma once

#include "graph/Event.h"
#include "graph/EventListener.h"
#include "graph/Module.h"
#include "graph/Pin.h"

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

/** Wires modules as the engine's cables do: value sources that inputs read
    from, receiving pins linked to event outputs, and events sent through
    Pin::sendEvent of an input. */
namespace controltest
{
    struct PinRecorder : EventListener
    {
        PinRecorder() { pin.addEventListener (this); }

        void eventReceived (Event* event) override
        {
            /* Events may arrive from another thread, so each access takes the lock, and snapshot()
               hands out a copy. */
            const std::lock_guard<std::mutex> lock (mutex);
            events.push_back (*event);
            /* The receiver disposes of the event, so only the copy may be used from here on. */
            delete event;
        }

        std::vector<Event> snapshot()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return events;
        }

        size_t size()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return events.size();
        }

        Pin pin { Terminal::EVENT };
        std::mutex mutex;
        std::vector<Event> events;
    };

    /** Output pins owned by the test, each wired to a module input. */
    struct Rig
    {
        Pin& valueInto (Pin* input, float value)
        {
            auto& source = *sources.emplace_back (std::make_unique<Pin> (Terminal::VALUE));
            source.direction = Terminal::OUT;
            source.value = value;
            input->connections.push_back (&source);
            return source;
        }

        Pin& audioInto (Pin* input)
        {
            auto& source = *sources.emplace_back (std::make_unique<Pin> (Terminal::AUDIO));
            source.direction = Terminal::OUT;
            input->connections.push_back (&source);
            return source;
        }

        PinRecorder& recordFrom (Pin* eventOutput)
        {
            auto& recorder = *recorders.emplace_back (std::make_unique<PinRecorder>());
            eventOutput->connections.push_back (&recorder.pin);
            return recorder;
        }

        /* Holding each pin by pointer keeps its address fixed as the list grows, so returned
           references and stored connections stay valid. */
        std::deque<std::unique_ptr<Pin>> sources;
        std::deque<std::unique_ptr<PinRecorder>> recorders;
    };

    inline void send (Pin* input, int type, int value = 100, int note = 60)
    {
        auto* event = new Event();
        event->type = type;
        event->value = value;
        event->note = note;
        /* A gate with value 0 is named "gate off"; every type other than GATE, controllers
           included, is named "clock". */
        event->name = type == Event::GATE ? (value > 0 ? "gate on" : "gate off") : "clock";
        input->sendEvent (event);
    }

    inline void gateOn (Pin* input, int velocity = 100, int note = 60)   { send (input, Event::GATE, velocity, note); }
    inline void clock (Pin* input)                                       { send (input, Event::CLOCK, 0, 0); }

    template <typename T, typename... Args>
    std::unique_ptr<T> configured (Args&&... args)
    {
        auto module = std::make_unique<T> (std::forward<Args> (args)...);
        /* Done before the module is handed out, so callers can use its pins at once. */
        module->configurePins();
        return module;
    }
}
