#pragma once

#include "scripting/TopicWrapper.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

/** The application's bus of typed state ("tempo" as float, "running" as
    bool). Topics are keyed by name and value type, so one name used with two
    types gives two separate topics. Topics live as long as the bus (until the
    program exits), so a reference from getTopic() can be kept and read on any
    thread without a lock. Looking a topic up by name takes a short lock that
    is never held while listeners are called. */
class FastBus
{
public:
    static FastBus& getInstance();

    template <typename Type>
    FastTopic<Type>& getTopic (const juce::String& name)
    {
        const auto key = name.toStdString() + "_" + typeid (Type).name();
        const std::lock_guard<std::mutex> lock (topicsMutex);

        auto& slot = topics[key];

        if (slot == nullptr)
            slot = std::make_unique<TopicWrapper<Type>> (name);

        return static_cast<TopicWrapper<Type>*> (slot.get())->topic;
    }

    /** Appends a callback to the named topic (creating it); the callback is not
        called now. Keep the id to withdraw the callback when its owner goes. */
    template <typename Type>
    static typename FastTopic<Type>::ListenerId subscribe (const juce::String& name,
                                                           typename FastTopic<Type>::ListenerCallback callback)
    {
        return getInstance().getTopic<Type> (name).subscribe (std::move (callback));
    }

    template <typename Type>
    static bool unsubscribe (const juce::String& name, typename FastTopic<Type>::ListenerId id)
    {
        return getInstance().getTopic<Type> (name).unsubscribe (id);
    }

    template <typename Type>
    static void publish (const juce::String& name, Type value)
    {
        getInstance().getTopic<Type> (name).setValue (value);
    }

private:
    FastBus();

    std::mutex topicsMutex;
    std::unordered_map<std::string, std::unique_ptr<TopicBase>> topics;

    JUCE_DECLARE_NON_COPYABLE (FastBus)
};
