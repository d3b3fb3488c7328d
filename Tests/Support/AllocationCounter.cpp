/*
 * Replaces the global operator new and delete with malloc and free, and counts allocations per
 * thread while a ScopedAllocationCounter lives. The counter switches a thread-local flag on and
 * reports how far the thread's running total has moved since.
 */
#include "Support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    thread_local bool countingAllocations = false;
    thread_local int allocationCount = 0;

    void* countedMalloc (std::size_t size) noexcept
    {
        if (countingAllocations)
            ++allocationCount;
        // malloc (0) may return null, which operator new would take for a failure, so at least one
        // byte is requested.
        return std::malloc (size == 0 ? 1 : size);
    }
}

void* operator new (std::size_t size)
{
    if (auto* memory = countedMalloc (size))
        return memory;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    // Forwards to the single-object form, so an array is counted once.
    return operator new (size);
}

// The nothrow forms too: a sanitizer's runtime supplies its own where they are
// not replaced, and its delete would not match the free() of ours.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return countedMalloc (size);
}

void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}

void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, const std::nothrow_t&) noexcept { std::free (memory); }
void operator delete[] (void* memory, const std::nothrow_t&) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }

namespace wirebank::test
{
    ScopedAllocationCounter::ScopedAllocationCounter()
        : countAtStart (allocationCount), wasCounting (countingAllocations)
    {
        countingAllocations = true;
    }

    ScopedAllocationCounter::~ScopedAllocationCounter()
    {
        // Restores the earlier state instead of switching off, so an outer counter goes on
        // counting after an inner one ends. The outer count includes the inner allocations.
        countingAllocations = wasCounting;
    }

    int ScopedAllocationCounter::getCount() const noexcept
    {
        return allocationCount - countAtStart;
    }
}
