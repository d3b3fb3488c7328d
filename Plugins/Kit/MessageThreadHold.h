#pragma once

#include <juce_events/juce_events.h>

#include <optional>

/** Holds the plug-in's message thread between two messages while it lives,
    when made on another thread. An LV2 host creates, restores and destroys a
    plug-in on a thread of its own while JUCE runs the plug-in's message thread
    beside it: an object that the message thread calls back (async updates,
    posted calls) and that such a host destroys makes one of these first, so
    that no callback is running while it cancels them and none starts before
    they are cancelled. On the message thread itself, or where there is no
    message manager, it holds nothing. */
class MessageThreadHold
{
public:
    MessageThreadHold()
    {
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
            && ! juce::MessageManager::existsAndIsCurrentThread())
            lock.emplace();
    }

private:
    std::optional<juce::MessageManagerLock> lock;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadHold)
};
