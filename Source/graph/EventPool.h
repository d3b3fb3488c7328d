#pragma once

#include <cstddef>

/** Fixed storage for the event records that pins copy for every receiver, so
    that sending an event on the audio thread does not call the system
    allocator. Any thread may take and give back slots at the same time (each
    slot is claimed with an atomic flag, no lock). Requests larger than a slot,
    or made while every slot is in use, fall back to the global allocator. */
class EventPool
{
public:
    static constexpr std::size_t slotSize = 128;
    static constexpr int numSlots = 4096;

    /** Never returns null (throws std::bad_alloc like operator new when the
        fallback fails). */
    static void* allocate (std::size_t bytes);

    /** Gives back memory from allocate(); null is ignored. */
    static void release (void* memory) noexcept;

    /** True when the memory lies in the pool's own slots. */
    static bool owns (const void* memory) noexcept;

    /** Slots currently handed out (for tests and diagnostics). */
    static int getNumSlotsInUse() noexcept;

    EventPool() = delete;
};
