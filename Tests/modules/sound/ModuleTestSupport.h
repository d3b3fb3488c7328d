#pragma once

#include "graph/Event.h"
#include "graph/Module.h"
#include "graph/Pin.h"

#include <memory>
#include <vector>

/** Wiring and rendering helpers for the sound module tests: stand-alone source
    pins feed a module's inputs the way a cable would (the input holds its source). */
namespace soundtest
{

struct ValueSource
{
    ValueSource() { pin.direction = Terminal::OUT; }

    void connectTo (Module& module, int input) { module.pins[(size_t) input]->connections.push_back (&pin); }

    void setNote (int note, float level) { pin.setNoteData (note, level, true); }
    void clearNote (int note) { pin.setNoteData (note, 0.0f, false); }

    Pin pin { Terminal::VALUE };
};

/** Renders blocks of module into one signal read from channel 0 of output. */
inline std::vector<float> renderBlocks (Module& module, int output, int blocks)
{
    std::vector<float> signal;
    for (int b = 0; b < blocks; ++b)
    {
        module.process();
        const auto* buffer = module.pins[(size_t) output]->buffer.get();
        signal.insert (signal.end(), buffer->getReadPointer (0), buffer->getReadPointer (0) + module.bufferSize);
    }
    return signal;
}

inline void sendGate (Module& module, int note, int velocity)
{
    auto* event = new Event();
    event->type = Event::GATE;
    event->name = velocity > 0 ? "gate on" : "gate off";
    event->note = note;
    event->value = velocity;
    module.eventReceived (event);
}

/** Keeps every event it receives. */
struct EventCollector : public EventListener
{
    void eventReceived (Event* event) override { events.emplace_back (event); }
    std::vector<std::unique_ptr<Event>> events;
};

} // namespace soundtest
