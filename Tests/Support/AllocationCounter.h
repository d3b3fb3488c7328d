#pragma once

/** Counts the heap allocations the calling thread makes while one of these
    lives. A test that uses it compiles Support/AllocationCounter.cpp into its
    executable, which replaces the global operator new. */
namespace wirebank::test
{
    class ScopedAllocationCounter
    {
    public:
        ScopedAllocationCounter();
        ~ScopedAllocationCounter();

        int getCount() const noexcept;

    private:
        int countAtStart = 0;
        bool wasCounting = false;
    };
}
