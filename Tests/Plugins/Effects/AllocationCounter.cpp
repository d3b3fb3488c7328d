/*
 * Replaces the program's global operator new and delete so that heap allocations can be counted
 * per thread. The plain and nothrow forms of new all go through one function, which adds to a
 * thread-local total while a scope is open on that thread.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    // Never reset: a scope subtracts the total it started with, so scopes can nest. A start of 5
    // and a total of 7 give 2.
    thread_local std::size_t allocationsOnThisThread = 0;
    thread_local int countingScopes = 0;

    void* allocate (std::size_t size)
    {
        if (countingScopes > 0)
            ++allocationsOnThisThread;
        // malloc may return null for zero bytes, which would look like a failure here, so at least
        // one byte is requested.
        if (auto* memory = std::malloc (size == 0 ? 1 : size))
            return memory;
        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // An exception must not leave a noexcept function, so a failed allocation becomes null.
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }

ScopedAllocationCount::ScopedAllocationCount() : startCount (allocationsOnThisThread) { ++countingScopes; }
ScopedAllocationCount::~ScopedAllocationCount() { --countingScopes; }
std::size_t ScopedAllocationCount::getCount() const noexcept { return allocationsOnThisThread - startCount; }
