#include "scripting/MessageBus.h"

#include <algorithm>

JUCE_IMPLEMENT_SINGLETON (MessageBus)

namespace
{
    size_t bucketOf (const juce::String& name, size_t count) noexcept
    {
        return (size_t) (name.hashCode64() & std::numeric_limits<juce::int64>::max()) % count;
    }
}

MessageBus::MessageBus() = default;

MessageBus::~MessageBus()
{
    clearSingletonInstance();

    // Everything that reached the bus has stopped before it is deleted.
    for (auto& bucket : buckets)
    {
        auto* entry = bucket.exchange (nullptr);

        while (entry != nullptr)
        {
            auto* following = entry->next.load();
            delete entry->listeners.load();
            delete entry;
            entry = following;
        }
    }
}

MessageBus::Entry* MessageBus::findOrCreateEntry (const juce::String& name)
{
    const auto bucket = bucketOf (name, bucketCount);
    std::unique_ptr<Entry> created;

    // Entries are only ever prepended. Searching from the very head that the
    // exchange then compares against means no entry of the same name can slip
    // in between the search and the insertion.
    auto* head = buckets[bucket].load();

    for (;;)
    {
        for (auto* entry = head; entry != nullptr; entry = entry->next.load())
            if (entry->topic.name == name)
                return entry;

        if (created == nullptr)
            created = std::make_unique<Entry> (name);

        created->next.store (head);

        if (buckets[bucket].compare_exchange_weak (head, created.get()))
            return created.release();
    }
}

MessageBus::Entry* MessageBus::findEntry (const juce::String& name) const
{
    for (auto* entry = buckets[bucketOf (name, bucketCount)].load(); entry != nullptr; entry = entry->next.load())
        if (entry->topic.name == name)
            return entry;

    return nullptr;
}

Topic* MessageBus::findTopic (const juce::String& name) const
{
    auto* entry = findEntry (name);
    return entry != nullptr && entry->isTopic.load() ? &entry->topic : nullptr;
}

Topic* MessageBus::useAsTopic (Entry& entry) noexcept
{
    if (! entry.isTopic.load (std::memory_order_relaxed))
        entry.isTopic.store (true);

    return &entry.topic;
}

Topic* MessageBus::getTopic (juce::String name)
{
    return useAsTopic (*findOrCreateEntry (name));
}

void MessageBus::addListener (juce::String name, BusListener* listener)
{
    if (listener == nullptr)
        return;

    auto* entry = findOrCreateEntry (name);

    {
        const std::lock_guard<std::mutex> lock (listenerChangeMutex);

        const auto* current = entry->listeners.load();
        auto replacement = std::make_unique<ListenerList>();

        if (current != nullptr)
            *replacement = *current;

        replacement->push_back ({ listener, nextRegistrationId++ });
        entry->listeners.store (replacement.release());
        reclaimer.retire (current);
    }

    reclaimer.synchronise();
}

void MessageBus::removeListener (BusListener* listener)
{
    if (listener == nullptr)
        return;

    bool removedAny = false;

    {
        const std::lock_guard<std::mutex> lock (listenerChangeMutex);

        forEachEntry ([this, listener, &removedAny] (Entry& entry)
        {
            const auto* current = entry.listeners.load();

            if (current == nullptr)
                return;

            auto isThisListener = [listener] (const Registration& r) { return r.listener == listener; };

            if (std::none_of (current->begin(), current->end(), isThisListener))
                return;

            auto replacement = std::make_unique<ListenerList> (*current);
            replacement->erase (std::remove_if (replacement->begin(), replacement->end(), isThisListener),
                                replacement->end());
            entry.listeners.store (replacement.release());
            reclaimer.retire (current);
            removedAny = true;
        });
    }

    // Wait for passes that may still be calling the listener.
    if (removedAny)
        reclaimer.synchronise();
}

void MessageBus::updateTopic (juce::String name, float value)
{
    auto& entry = *findOrCreateEntry (name);
    auto* topic = useAsTopic (entry);

    // The comparison is plain float equality, so a NaN always counts as a change.
    if (topic->value.exchange (value) == value)
        return;

    notify (entry);
}

void MessageBus::notify (Entry& entry)
{
    const SnapshotReclaimer::ReadScope scope (reclaimer);

    // The list is looked up again before every call, so a listener added while
    // the pass runs is still called in it and a removed one is not called any more.
    juce::uint64 lastCalled = 0;

    for (;;)
    {
        const auto* list = entry.listeners.load();

        if (list == nullptr)
            return;

        const auto nextOne = std::upper_bound (list->begin(), list->end(), lastCalled,
                                               [] (juce::uint64 id, const Registration& r) { return id < r.id; });

        if (nextOne == list->end())
            return;

        lastCalled = nextOne->id;
        nextOne->listener->topicChanged (&entry.topic);
    }
}

juce::StringArray MessageBus::getTopicNames() const
{
    std::vector<juce::String> names;

    forEachEntry ([&names] (const Entry& entry)
    {
        if (entry.isTopic.load())
            names.push_back (entry.topic.name);
    });

    std::sort (names.begin(), names.end());

    juce::StringArray result;

    for (auto& name : names)
        result.add (name);

    return result;
}
