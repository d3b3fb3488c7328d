#pragma once

#include <array>
#include <atomic>
#include <cstddef>

/** Runs commands that arrive from several threads one at a time, in arrival
    order, without any sender waiting: a sender queues its command and, if no
    other thread is running commands at that moment, runs every queued one
    itself; otherwise the thread already running them takes it too. A full
    queue drops the command (reported by post). Command must be trivially
    copyable; Runner is called as runner (command). */
template <typename Command, size_t capacity>
class SerialisedCommands
{
    static_assert ((capacity & (capacity - 1)) == 0, "capacity must be a power of two");

public:
    SerialisedCommands()
    {
        for (size_t i = 0; i < capacity; ++i)
            slots[i].sequence.store (i, std::memory_order_relaxed);
    }

    template <typename Runner>
    bool post (const Command& command, Runner&& runner)
    {
        const auto queued = push (command);

        for (;;)
        {
            if (busy.exchange (true))
                return queued;  // the running thread takes it

            Command next;
            while (pop (next))
                runner (next);

            busy.store (false);

            // A command queued between the last pop and the release is ours to run.
            if (isEmpty())
                return queued;
        }
    }

private:
    struct Slot
    {
        std::atomic<size_t> sequence { 0 };
        Command command {};
    };

    // Bounded multi-producer queue (sequence numbers per slot); one consumer
    // at a time, the holder of busy.
    bool push (const Command& command) noexcept
    {
        auto position = tail.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& slot = slots[position & (capacity - 1)];
            const auto sequence = slot.sequence.load (std::memory_order_acquire);
            const auto difference = static_cast<std::ptrdiff_t> (sequence) - static_cast<std::ptrdiff_t> (position);

            if (difference == 0)
            {
                if (tail.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    slot.command = command;
                    slot.sequence.store (position + 1);
                    return true;
                }
            }
            else if (difference < 0)
            {
                return false;
            }
            else
            {
                position = tail.load (std::memory_order_relaxed);
            }
        }
    }

    bool pop (Command& command) noexcept
    {
        const auto position = head.load (std::memory_order_relaxed);
        auto& slot = slots[position & (capacity - 1)];

        if (slot.sequence.load (std::memory_order_acquire) != position + 1)
            return false;

        command = slot.command;
        slot.sequence.store (position + capacity, std::memory_order_release);
        head.store (position + 1, std::memory_order_relaxed);
        return true;
    }

    bool isEmpty() const noexcept
    {
        // Sequentially consistent with the sender's store and the flag's
        // release, so a command queued while busy was held is seen here.
        const auto position = head.load();
        return slots[position & (capacity - 1)].sequence.load() != position + 1;
    }

    std::array<Slot, capacity> slots;
    std::atomic<size_t> head { 0 }, tail { 0 };
    std::atomic<bool> busy { false };
};
