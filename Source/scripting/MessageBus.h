#pragma once

#include "scripting/BusListener.h"
#include "scripting/SnapshotReclaimer.h"
#include "scripting/Topic.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

/** The application's bus of user-named float topics. Publisher modules update
    topics once per audio block, subscriber modules listen to them, and the
    HTTP server lists, reads and writes them, so the bus is used at once by
    the audio thread, the server thread and the message thread.

    Any name is a topic: it comes into being the first time it is looked up or
    updated, and it lives as long as the bus. Looking a topic up, reading it
    and updating it take no lock; creating a topic allocates once per name.
    Notifications are synchronous on the updating thread, in the order the
    listeners were added. Listeners can be withdrawn; after removeListener()
    returns, the listener is not called again (see SnapshotReclaimer for the
    one exception: a removal made by a listener while it is being called). */
class MessageBus
{
public:
    MessageBus();  // use getInstance(); public only for the singleton holder
    ~MessageBus();

    /** The topic of that name, created with the value 0 when missing. Never null. */
    Topic* getTopic (juce::String name);

    /** The topic of that name when one exists, without creating it; otherwise null. */
    Topic* findTopic (const juce::String& name) const;

    /** Appends a listener to the list of that name. Adding it twice makes it
        hear every change twice. Does not create the topic. */
    void addListener (juce::String name, BusListener* listener);

    /** Withdraws the listener from every name it was added to. */
    void removeListener (BusListener* listener);

    /** Stores the value and, when it differs from the stored one (a NaN always
        differs), calls the name's listeners with the topic. Creates a missing topic. */
    void updateTopic (juce::String name, float value);

    /** The names of all topics, ordered by code points (case-sensitive). */
    juce::StringArray getTopicNames() const;

    JUCE_DECLARE_SINGLETON (MessageBus, false)

private:
    struct Registration
    {
        BusListener* listener;
        juce::uint64 id;  // increasing in the order of adding
    };

    using ListenerList = std::vector<Registration>;

    /** One name: its topic (listed once it was looked up or updated) and its listeners. */
    struct Entry
    {
        explicit Entry (const juce::String& topicName) : topic (topicName) {}

        Topic topic;
        std::atomic<bool> isTopic { false };
        std::atomic<const ListenerList*> listeners { nullptr };
        std::atomic<Entry*> next { nullptr };
    };

    static constexpr size_t bucketCount = 256;

    Entry* findOrCreateEntry (const juce::String& name);
    Entry* findEntry (const juce::String& name) const;
    Topic* useAsTopic (Entry& entry) noexcept;
    void notify (Entry& entry);

    template <typename Visitor>
    void forEachEntry (Visitor&& visit) const
    {
        for (auto& bucket : buckets)
            for (auto* entry = bucket.load(); entry != nullptr; entry = entry->next.load())
                visit (*entry);
    }

    // Lock-free, insert-only index: entries are prepended with a compare-and-swap and never removed.
    std::array<std::atomic<Entry*>, bucketCount> buckets {};

    std::mutex listenerChangeMutex;  // serialises changes of listener lists (never held while notifying)
    juce::uint64 nextRegistrationId = 1;
    SnapshotReclaimer reclaimer;

    JUCE_DECLARE_NON_COPYABLE (MessageBus)
};
