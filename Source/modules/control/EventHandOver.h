#pragma once

#include "graph/Event.h"

#include <atomic>
#include <memory>

/** A bounded queue that hands events from any number of sending threads
    (audio, clock timer, message thread) to the message thread without lock
    or allocation: every slot is made up front, and the reader empties a
    slot's text and message after taking it, so a sender's copy never frees
    memory either. A sender finding the queue full drops its event and counts
    it; the capacity covers far more events than the reader's period sees. */
class EventHandOver
{
public:
    struct Item
    {
        Event event;
        juce::int64 arrivalMs = 0;  // wall-clock time when the sender handed it over
    };

    explicit EventHandOver (int capacityPowerOfTwo = 4096)
        : capacity (capacityPowerOfTwo), slots (new Slot[(size_t) capacityPowerOfTwo])
    {
        jassert (juce::isPowerOfTwo (capacityPowerOfTwo));

        for (int i = 0; i < capacity; ++i)
            slots[(size_t) i].sequence.store ((size_t) i, std::memory_order_relaxed);
    }

    /** Any thread. Returns false (and counts a drop) when the queue is full. */
    bool push (const Event& event, juce::int64 arrivalMs) noexcept
    {
        auto position = writePosition.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& slot = slots[position & (size_t) (capacity - 1)];
            const auto sequence = slot.sequence.load (std::memory_order_acquire);
            const auto difference = (std::ptrdiff_t) sequence - (std::ptrdiff_t) position;

            if (difference == 0)
            {
                if (writePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    slot.item.event = event;
                    slot.item.arrivalMs = arrivalMs;
                    slot.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                dropped.fetch_add (1, std::memory_order_relaxed);
                return false;
            }
            else
            {
                position = writePosition.load (std::memory_order_relaxed);
            }
        }
    }

    /** The single reader. Moves the oldest item into result; false when empty. */
    bool pop (Item& result)
    {
        auto& slot = slots[readPosition & (size_t) (capacity - 1)];

        if (slot.sequence.load (std::memory_order_acquire) != readPosition + 1)
            return false;

        result = slot.item;
        slot.item.event.name = {};
        slot.item.event.message = {};
        slot.sequence.store (readPosition + (size_t) capacity, std::memory_order_release);
        ++readPosition;
        return true;
    }

    int getDropCount() const noexcept { return dropped.load(); }

private:
    struct Slot
    {
        std::atomic<size_t> sequence { 0 };
        Item item;
    };

    const int capacity;
    std::unique_ptr<Slot[]> slots;
    std::atomic<size_t> writePosition { 0 };
    size_t readPosition = 0;
    std::atomic<int> dropped { 0 };

    JUCE_DECLARE_NON_COPYABLE (EventHandOver)
};
