/*
 * Hands out fixed slots by claiming one atomic flag per slot, starting at a rotating position. An
 * address alone tells release() whether memory came from the slots or from the global allocator,
 * so no header is stored with it. The flags decide ownership; the hint and the counter are only
 * aids and use relaxed ordering.
 */
#include "graph/EventPool.h"

#include <atomic>
#include <new>

#if defined (__SANITIZE_ADDRESS__)
 #include <sanitizer/asan_interface.h>
 #define WIREBANK_POISON(memory, bytes)   ASAN_POISON_MEMORY_REGION (memory, bytes)
 #define WIREBANK_UNPOISON(memory, bytes) ASAN_UNPOISON_MEMORY_REGION (memory, bytes)
#else
 #define WIREBANK_POISON(memory, bytes)   ((void) (memory), (void) (bytes))
 #define WIREBANK_UNPOISON(memory, bytes) ((void) (memory), (void) (bytes))
#endif

namespace
{
    // Zero-initialised before any code runs, so events may be made during
    // static initialisation too.
    alignas (std::max_align_t) unsigned char slots[EventPool::numSlots][EventPool::slotSize];
    std::atomic<bool> slotInUse[EventPool::numSlots];
    std::atomic<unsigned int> nextSlotHint { 0 };
    // Counts slots only; fallback allocations are not included.
    std::atomic<int> slotsInUse { 0 };

    int slotOf (const void* memory) noexcept
    {
        auto* bytes = static_cast<const unsigned char*> (memory);
        auto* first = &slots[0][0];

        if (bytes < first || bytes >= first + sizeof (slots))
            return -1;

        // Rounds down to the slot: byte offset 300 gives 300 / 128 = slot 2.
        return static_cast<int> (static_cast<std::size_t> (bytes - first) / EventPool::slotSize);
    }
}

void* EventPool::allocate (std::size_t bytes)
{
    if (bytes <= slotSize)
    {
        const auto start = nextSlotHint.fetch_add (1, std::memory_order_relaxed);

        for (unsigned int probe = 0; probe < static_cast<unsigned int> (numSlots); ++probe)
        {
            // Wraps round the end: with start 4095, the second probe looks at slot 0.
            const auto slot = (start + probe) % static_cast<unsigned int> (numSlots);

            // The plain load skips taken slots without writing to them; the exchange decides
            // between threads that saw the same free slot. Its acquire pairs with the release
            // store in release().
            if (! slotInUse[slot].load (std::memory_order_relaxed)
                && ! slotInUse[slot].exchange (true, std::memory_order_acquire))
            {
                slotsInUse.fetch_add (1, std::memory_order_relaxed);
                WIREBANK_UNPOISON (slots[slot], slotSize);
                return slots[slot];
            }
        }
    }

    return ::operator new (bytes);
}

void EventPool::release (void* memory) noexcept
{
    if (memory == nullptr)
        return;

    const auto slot = slotOf (memory);

    if (slot < 0)
    {
        ::operator delete (memory);
        return;
    }

    // Poisoning comes before the flag is cleared. Once the flag is false another thread may own
    // the slot, and poisoning it then would hit a live event.
    WIREBANK_POISON (slots[slot], slotSize);
    slotsInUse.fetch_sub (1, std::memory_order_relaxed);
    slotInUse[slot].store (false, std::memory_order_release);
}

bool EventPool::owns (const void* memory) noexcept
{
    return slotOf (memory) >= 0;
}

int EventPool::getNumSlotsInUse() noexcept
{
    return slotsInUse.load (std::memory_order_relaxed);
}
