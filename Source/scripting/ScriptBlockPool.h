#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

/** Small blocks of one script heap, carved from large chunks the pool owns,
    with a free list per size class. A script that fills its heap with
    millions of small objects leaves millions of blocks; given out by the
    program's allocator, freeing them one by one cost hundreds of
    milliseconds, and its free lists then held millions of small blocks that
    the next larger allocation anywhere in the program stopped to merge.
    The pool frees its chunks instead, a few hundred calls however many
    blocks were alive. Blocks are 16-byte aligned; the pool does not know
    their sizes, its caller passes them. Used by one thread. */
class ScriptBlockPool
{
public:
    /** The largest block the pool hands out, in bytes; larger ones are the caller's. */
    static constexpr size_t largestBlock = 1024;
    static constexpr size_t granularity = 16;

    ScriptBlockPool() = default;
    ~ScriptBlockPool() { releaseEverything(); }

    /** A block of at least the given size (1 … largestBlock), or null when
        no memory is left. */
    void* allocate (size_t bytes) noexcept;

    /** Takes back a block that allocate gave out for the same size class. */
    void release (void* block, size_t bytes) noexcept;

    /** True when two sizes share a size class, so a block holds either. */
    static bool sameClass (size_t a, size_t b) noexcept { return classOf (a) == classOf (b); }

    /** Frees every chunk at once: each block given out is invalid afterwards. */
    void releaseEverything() noexcept;

private:
    struct FreeBlock { FreeBlock* next; };

    static constexpr size_t chunkSize = (size_t) 1 << 20;
    static constexpr size_t numClasses = largestBlock / granularity + 1;

    static size_t classOf (size_t bytes) noexcept { return (bytes + granularity - 1) / granularity; }

    std::array<FreeBlock*, numClasses> freeLists {};
    std::vector<char*> chunks;
    char* cursor = nullptr;   // the unused rest of the newest chunk
    char* chunkEnd = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ScriptBlockPool)
};
