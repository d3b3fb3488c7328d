#pragma once

#include <cstddef>

/** Counts the heap allocations the calling thread makes while one of these
    lives (the test executable's operator new counts them). */
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    std::size_t getCount() const noexcept;

private:
    std::size_t startCount;
};
