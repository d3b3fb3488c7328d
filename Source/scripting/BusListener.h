#pragma once

class Topic;

/** Receives the changes of MessageBus topics it was added to. topicChanged()
    runs synchronously on the thread that updated the topic, which may be the
    audio thread or the HTTP server thread, so it must neither block nor wait
    on other threads.

    A listener is withdrawn from every topic when it is destroyed. A subclass
    whose topicChanged() touches its own members should call
    MessageBus::removeListener (this) at the start of its own destructor, so
    that no notification reaches it while it is being taken apart. */
class BusListener
{
public:
    virtual ~BusListener();

    /** Called after the topic's value has changed; read the new value from the topic. */
    virtual void topicChanged (Topic* topic) = 0;
};
