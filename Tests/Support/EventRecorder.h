#pragma once

#include "graph/Event.h"
#include "graph/EventListener.h"
#include "graph/Module.h"
#include "graph/Pin.h"

#include <vector>

/** Keeps a copy of every event it receives, in order. */
struct EventRecorder : EventListener
{
    void eventReceived (Event* event) override
    {
        events.push_back (*event);
        delete event;
    }

    std::vector<Event> events;
};

/** An input pin linked to one of a module's event outputs, as a cable links
    it, with a recorder listening to it. */
struct EventTap
{
    EventTap (Module& module, size_t output)
    {
        input.addEventListener (&recorder);
        module.pins[output]->connections.push_back (&input);
    }

    Pin input { Terminal::EVENT };
    EventRecorder recorder;
};
