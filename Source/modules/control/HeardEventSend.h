#pragma once

#include "graph/Event.h"
#include "graph/Pin.h"

#include <utility>

/** Sends an event made by makeEvent on the output only when a link or a
    listener would receive it. An output nobody hears still glows as if it had
    sent (the send time is kept), but no event and no name text is built: the
    live MIDI modules send on every note, and most of their outputs hang free.
    Caller's thread, like Pin::sendEvent. */
template <typename MakeEvent>
void sendHeardEvent (Pin& output, MakeEvent&& makeEvent)
{
    if (output.connections.empty() && output.listeners.empty())
    {
        // The glow lasts far longer than the approximate counter lags, and
        // reading the clock for every note of every module costs more than the send.
        output.lastEventTime.store (static_cast<juce::int64> (juce::Time::getApproximateMillisecondCounter()), std::memory_order_relaxed);
        return;
    }

    output.sendEvent (std::forward<MakeEvent> (makeEvent)());
}
