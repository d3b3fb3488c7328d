#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

/** A trap for the audio thread: the test program counts every heap
    allocation and every blocking mutex lock made by a thread while it is
    inside an AudioThreadTrap::Scope. (Try-locks are allowed: they never wait.)
    It replaces the program's operator new and pthread_mutex_lock, so include
    it in exactly one source of a test program of its own. Sanitizers bring
    their own replacements: there it counts nothing and tests skip. */
namespace AudioThreadTrap
{
    inline thread_local bool active = false;
    inline std::atomic<int> allocations { 0 }, locks { 0 };

    /** When set, only calls whose caller it accepts are counted (it gets the
        return address into the calling code): a host test counts the hosted
        bundle's calls and not its own host code's. Set it before any Scope. */
    inline bool (*countsCaller) (const void* returnAddress) = nullptr;

    inline bool counts (const void* returnAddress)
    {
        return active && (countsCaller == nullptr || countsCaller (returnAddress));
    }

    /** Marks the calling thread as the audio thread while it lives (and counting is asked for). */
    struct Scope
    {
        explicit Scope (bool counting = true) { active = counting; }
        ~Scope() { active = false; }
    };

    inline constexpr bool available =
#if defined (WIREBANK_SANITIZED_BUILD)
        false;
#else
        true;
#endif
}

#if ! defined (WIREBANK_SANITIZED_BUILD)
namespace AudioThreadTrap::Hooks
{
    inline void* countedAllocation (std::size_t size, const void* caller) noexcept
    {
        if (counts (caller))
            ++allocations;
        return std::malloc (size == 0 ? 1 : size);
    }

    using LockFunction = int (*) (pthread_mutex_t*);
    inline LockFunction realLock()
    {
        static const auto function = reinterpret_cast<LockFunction> (::dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        return function;
    }
    inline const auto resolvedBeforeAnyTest = realLock();
}

void* operator new (std::size_t size)
{
    if (auto* memory = AudioThreadTrap::Hooks::countedAllocation (size, __builtin_return_address (0)))
        return memory;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size)
{
    if (auto* memory = AudioThreadTrap::Hooks::countedAllocation (size, __builtin_return_address (0)))
        return memory;
    throw std::bad_alloc();
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return AudioThreadTrap::Hooks::countedAllocation (size, __builtin_return_address (0));
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return AudioThreadTrap::Hooks::countedAllocation (size, __builtin_return_address (0));
}
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, const std::nothrow_t&) noexcept { std::free (memory); }
void operator delete[] (void* memory, const std::nothrow_t&) noexcept { std::free (memory); }

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (AudioThreadTrap::counts (__builtin_return_address (0)))
        ++AudioThreadTrap::locks;
    return AudioThreadTrap::Hooks::realLock() (mutex);
}
#endif
