#pragma once

#include <cstddef>

/** Counts heap allocations made by the calling thread while a Scope lives.
    The counting operator new lives in AllocationScope.cpp: add that file to
    the SOURCES of the test executable that uses it (once per executable). */
namespace AllocationCounter
{
    class Scope
    {
    public:
        Scope();
        ~Scope();

        /** Allocations made by this thread since the scope began. */
        std::size_t count() const noexcept;

    private:
        std::size_t start;
        bool wasCounting;
    };
}
