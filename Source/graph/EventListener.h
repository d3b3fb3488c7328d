#pragma once

class Event;

/** Receives the events that arrive at a pin it is registered on. Called on the
    thread that sent the event (audio, message, timer or MIDI thread). The
    receiver owns the event it is given: it keeps it, sends it on with
    Pin::sendEvent or deletes it. */
class EventListener
{
public:
    virtual void eventReceived (Event* event) = 0;
    virtual ~EventListener() = default;
};
