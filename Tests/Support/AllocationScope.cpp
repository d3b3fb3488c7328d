/*
 * Replaces the global operator new and delete, over-aligned forms included, so that a Scope can
 * count its thread's allocations. A thread-local total only grows, and a Scope reports the
 * difference from its start.
 */
#include "Support/AllocationScope.h"

#include <cstdlib>
#include <new>

namespace
{
    thread_local bool counting = false;
    thread_local std::size_t allocations = 0;

    void* allocate (std::size_t size)
    {
        // Counted before malloc is called, so a failed attempt counts too.
        if (counting)
            ++allocations;
        if (auto* memory = std::malloc (size == 0 ? 1 : size))
            return memory;
        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        if (counting)
            ++allocations;
        const auto align = (std::size_t) alignment;
        // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 20
        // bytes at alignment 16 become 32.
        if (auto* memory = std::aligned_alloc (align, (size + align - 1) / align * align))
            return memory;
        throw std::bad_alloc();
    }
}

// The previous flag is kept and put back by the destructor, so scopes can nest.
AllocationCounter::Scope::Scope() : start (allocations), wasCounting (counting) { counting = true; }
AllocationCounter::Scope::~Scope() { counting = wasCounting; }
std::size_t AllocationCounter::Scope::count() const noexcept { return allocations - start; }

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // This form is noexcept and must report failure as null, so the bad_alloc from allocate()
    // stops here.
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
// Memory from aligned_alloc is released with plain free(), so the aligned forms need no separate
// handling.
void operator delete (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
