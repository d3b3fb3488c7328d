/*
 * Carries values, events and per-note data between modules. Values are pulled: getValue walks
 * terminal links to the pin that supplies the number. Events are pushed: sendEvent hands copies to
 * connected pins, which pass them on in turn, and to listeners. A pin also follows the name and
 * type of the broadcasters it listens to.
 */
#include "graph/Pin.h"

#include "graph/Event.h"
#include "graph/EventListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

Pin::Pin (Terminal::TType pinType)
    : buffer (std::make_unique<juce::AudioBuffer<float>> (numBufferChannels, maxBlockSize))
{
    type = pinType;
    buffer->clear();
    listeners.reserve (4);
    connections.reserve (4);
}

Pin::~Pin()
{
    removeAllChangeListeners();

    if (buffer != nullptr)
        buffer->clear();
}

juce::String Pin::getDescription()
{
    return description;
}

void Pin::process (const float*, float*, int)
{
}

void Pin::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == nullptr)
        return;

    if (auto* component = dynamic_cast<juce::Component*> (source))
        name = component->getName();

    if (auto* terminal = dynamic_cast<Terminal*> (source))
        setType (terminal->getType());
}

float Pin::getValue() const noexcept
{
    const Pin* current = this;

    // The hop limit ends the walk even if links form a loop. A hop needs exactly one cable on the
    // linked pin; with none or two, the value of the pin reached so far is returned.
    for (int hop = 0; hop < maxTerminalLinkHops; ++hop)
    {
        const Pin* linked = current->terminalLink;

        if (linked == nullptr || linked->connections.size() != 1)
            break;

        current = linked->connections.front();
    }

    return current->value.load (std::memory_order_relaxed);
}

void Pin::sendEvent (Event* event)
{
    if (event == nullptr)
        return;

    lastEventTime.store (static_cast<juce::int64> (juce::Time::getMillisecondCounter()), std::memory_order_relaxed);
    event->source = this;

    // Sizes are read again on every step: a receiver may add a link or a
    // listener while the event is delivered, and is then served in this pass.
    for (size_t i = 0; i < connections.size(); ++i)
        connections[i]->sendEvent (new Event (event));

    for (size_t i = 0; i < listeners.size(); ++i)
        listeners[i]->eventReceived (new Event (event));

    // The pin takes ownership of the event it is given, so callers must not use it after this
    // call. Each receiver got its own copy.
    delete event;
}

void Pin::addEventListener (EventListener* listener)
{
    listeners.push_back (listener);
}

bool Pin::setNoteData (int noteNumber, float noteValue, bool enabled) noexcept
{
    if (! isValidNote (noteNumber))
        return false;

    data[noteNumber] = noteValue;
    dataEnabled[noteNumber] = enabled;
    return true;
}

float Pin::getNoteData (int noteNumber) const noexcept
{
    return isValidNote (noteNumber) ? data[noteNumber] : 0.0f;
}

bool Pin::isNoteEnabled (int noteNumber) const noexcept
{
    // The range test comes first, so an invalid note reads as disabled without touching the array.
    return isValidNote (noteNumber) && dataEnabled[noteNumber];
}
