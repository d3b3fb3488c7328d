#pragma once

#include <cstddef>

/** Counts the calling thread's calls into the C heap (malloc, calloc,
    realloc and the aligned forms) while a Scope lives, whoever makes them:
    the test, JUCE, operator new or a plug-in library loaded at run time,
    which a replaced operator new alone does not see.

    HeapCallCounter.cpp replaces the C library's allocation functions in the
    executable that compiles it (once per executable, and not beside another
    file that replaces them). A sanitizer's runtime replaces them itself:
    there nothing is counted and isAvailable() is false. */
namespace HeapCallCounter
{
    bool isAvailable() noexcept;

    class Scope
    {
    public:
        Scope() noexcept;
        ~Scope();

        /** Heap calls made by this thread since the scope began. */
        std::size_t count() const noexcept;

    private:
        std::size_t start;
        bool wasCounting;
    };
}
