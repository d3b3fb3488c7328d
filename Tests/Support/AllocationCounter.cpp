#include "Support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    thread_local bool countingAllocations = false;
    thread_local int allocationCount = 0;
}

void* operator new (std::size_t size)
{
    if (countingAllocations)
        ++allocationCount;
    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    return operator new (size);
}

void operator delete (void* memory) noexcept { std::free (memory); }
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
        countingAllocations = wasCounting;
    }

    int ScopedAllocationCounter::getCount() const noexcept
    {
        return allocationCount - countAtStart;
    }
}
