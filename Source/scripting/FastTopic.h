#pragma once

#include "scripting/SnapshotReclaimer.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

/** One typed topic of the FastBus (float or bool): a name, an atomic value
    and the callbacks that hear its changes.

    setValue() calls the listeners synchronously on the calling thread, in
    the order they subscribed, only when the value changes (a NaN always
    does). Reading the value takes no lock on any thread. A callback added
    while the listeners are being called hears the next change, not this one;
    a callback removed while they are being called is not called any more.
    After unsubscribe() returns (outside this topic's own listeners), the
    callback is not running and is never called again. */
template <typename Type>
class FastTopic
{
public:
    using ListenerCallback = std::function<void (const FastTopic&)>;

    /** Identifies one subscription; 0 means none. */
    using ListenerId = juce::uint64;

    /** Holds one subscription for the lifetime of its owner and withdraws it
        when destroyed, so a callback never outlives what it refers to. */
    class ScopedSubscription
    {
    public:
        ScopedSubscription() = default;

        ScopedSubscription (FastTopic& topicToHear, ListenerCallback callback)
            : topic (&topicToHear), id (topicToHear.subscribe (std::move (callback)))
        {
        }

        ScopedSubscription (ScopedSubscription&& other) noexcept
            : topic (std::exchange (other.topic, nullptr)), id (std::exchange (other.id, 0))
        {
        }

        ScopedSubscription& operator= (ScopedSubscription&& other) noexcept
        {
            reset();
            topic = std::exchange (other.topic, nullptr);
            id = std::exchange (other.id, 0);
            return *this;
        }

        ~ScopedSubscription() { reset(); }

        void reset()
        {
            if (topic != nullptr && id != 0)
                topic->unsubscribe (id);

            topic = nullptr;
            id = 0;
        }

        bool isActive() const noexcept { return id != 0; }

    private:
        FastTopic* topic = nullptr;
        ListenerId id = 0;

        JUCE_DECLARE_NON_COPYABLE (ScopedSubscription)
    };

    explicit FastTopic (juce::String topicName) : name (std::move (topicName)) {}

    ~FastTopic()
    {
        delete listeners.load();
    }

    Type getValue() const noexcept { return value.load(); }

    void setValue (Type newValue)
    {
        // Not-equal comparison, so a NaN always differs.
        if (! (value.exchange (newValue) != newValue))
            return;

        notifyListeners();
    }

    /** Appends the callback; it is not called now. An empty callback is refused (returns 0). */
    ListenerId subscribe (ListenerCallback callback)
    {
        if (! callback)
            return 0;

        ListenerId id = 0;

        {
            const std::lock_guard<std::mutex> lock (changeMutex);
            const auto* current = listeners.load();
            auto replacement = std::make_unique<ListenerList>();
            replacement->reserve ((current != nullptr ? current->size() : 0) + 1);

            if (current != nullptr)
                replacement->insert (replacement->end(), current->begin(), current->end());

            id = nextId++;
            replacement->push_back ({ id, std::make_shared<const ListenerCallback> (std::move (callback)) });
            listeners.store (replacement.release());
            reclaimer.retire (current);
        }

        reclaimer.synchronise();
        return id;
    }

    /** Withdraws a subscription; returns false when it was not subscribed. */
    bool unsubscribe (ListenerId id)
    {
        {
            const std::lock_guard<std::mutex> lock (changeMutex);
            const auto* current = listeners.load();

            if (current == nullptr || findIn (*current, id) == nullptr)
                return false;

            auto replacement = std::make_unique<ListenerList>();
            replacement->reserve (current->size() - 1);

            for (auto& listener : *current)
                if (listener.id != id)
                    replacement->push_back (listener);

            listeners.store (replacement.release());
            reclaimer.retire (current);
        }

        reclaimer.synchronise();
        return true;
    }

    const juce::String name;
    std::atomic<Type> value { Type() };

private:
    // Callbacks are shared between the copies of the list that every
    // subscription change makes, so a change copies pointers, not closures.
    struct Listener
    {
        ListenerId id;
        std::shared_ptr<const ListenerCallback> callback;
    };

    using ListenerList = std::vector<Listener>;

    static const Listener* findIn (const ListenerList& list, ListenerId id)
    {
        auto found = std::lower_bound (list.begin(), list.end(), id,
                                       [] (const Listener& l, ListenerId wanted) { return l.id < wanted; });
        return found != list.end() && found->id == id ? &*found : nullptr;
    }

    void notifyListeners()
    {
        const SnapshotReclaimer::ReadScope scope (reclaimer);
        const auto* snapshot = listeners.load();

        if (snapshot == nullptr)
            return;

        for (auto& listener : *snapshot)
        {
            const auto* current = listeners.load();

            // Skip a subscription withdrawn since the pass began.
            if (current != snapshot && (current == nullptr || findIn (*current, listener.id) == nullptr))
                continue;

            if (listener.callback != nullptr)
                (*listener.callback) (*this);
        }
    }

    std::atomic<const ListenerList*> listeners { nullptr };
    std::mutex changeMutex;  // serialises subscription changes; never held while notifying
    ListenerId nextId = 1;
    SnapshotReclaimer reclaimer;

    JUCE_DECLARE_NON_COPYABLE (FastTopic)
};
