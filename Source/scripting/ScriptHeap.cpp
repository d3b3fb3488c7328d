#include "scripting/ScriptHeap.h"

#include <cstdlib>
#include <cstring>

/** Sits in front of every block too large for the pool: its neighbours in
    the heap's list of such blocks, then its size, which every block has
    just before its first byte. */
struct ScriptHeap::BlockHeader
{
    BlockHeader* older;
    BlockHeader* newer;
    size_t unused;
    size_t size;
};

namespace
{
    // Both headers are multiples of the pool's granularity, so blocks stay 16-byte aligned.
    constexpr size_t largeHeaderSize = sizeof (void*) * 2 + sizeof (size_t) * 2;
    constexpr size_t smallHeaderSize = sizeof (size_t) * 2;
    static_assert (largeHeaderSize % ScriptBlockPool::granularity == 0 && smallHeaderSize % ScriptBlockPool::granularity == 0);
    static_assert (alignof (std::max_align_t) <= ScriptBlockPool::granularity);

    size_t& sizeOf (void* userBlock) noexcept
    {
        return *reinterpret_cast<size_t*> (static_cast<char*> (userBlock) - sizeof (size_t));
    }

    bool isPooled (size_t size) noexcept
    {
        return size <= ScriptBlockPool::largestBlock - smallHeaderSize;
    }
}

// Called by Duktape's interrupt handler every few thousand instructions.
extern "C" int wirebank_duktape_exec_timeout_check (void* udata)
{
    auto* heap = static_cast<ScriptHeap*> (udata);
    return heap != nullptr && heap->hasTimedOut() ? 1 : 0;
}

// Called by Duktape's collector when it starts and between two rescans of
// the heap. Throwing leaves the collection half done, so the heap is
// abandoned (and its blocks freed) by whoever catches.
extern "C" void wirebank_duktape_collection_deadline_check (void* udata)
{
    if (wirebank_duktape_exec_timeout_check (udata) != 0)
        throw ScriptHeap::FatalError ("RangeError: execution timeout");
}

// Called by Duktape's collector for every object it marks, sweeps or
// compacts: one collection of a heap of millions of small objects takes
// longer than a short limit, and nothing else in it looks at the clock.
extern "C" void wirebank_duktape_collection_step (void* udata)
{
    auto* heap = static_cast<ScriptHeap*> (udata);

    if (heap != nullptr && heap->isClockCheckDue())
        wirebank_duktape_collection_deadline_check (udata);
}

ScriptHeap::ScriptHeap (Limits heapLimits)
    : limits (heapLimits),
      deadline (juce::Time::getMillisecondCounter() + (juce::uint32) heapLimits.timeLimitMs)
{
    context = duk_create_heap (allocate, reallocate, release, this, fatal);
}

ScriptHeap::~ScriptHeap()
{
    if (context != nullptr)
    {
        try
        {
            duk_destroy_heap (context);
        }
        catch (const FatalError&)
        {
            // Ran out of time collecting a deep heap: what Duktape did not free yet goes below.
        }
    }

    freeAllBlocks();
}

void ScriptHeap::freeAllBlocks() noexcept
{
    while (newestBlock != nullptr)
    {
        auto* older = newestBlock->older;
        std::free (newestBlock);
        newestBlock = older;
    }

    pool.releaseEverything();
    bytesInUse = 0;
}

ScriptHeap* ScriptHeap::fromContext (duk_context* ctx)
{
    duk_memory_functions functions;
    duk_get_memory_functions (ctx, &functions);
    return static_cast<ScriptHeap*> (functions.udata);
}

bool ScriptHeap::hasTimedOut() const noexcept
{
    return pauseDepth == 0 && (juce::int32) (juce::Time::getMillisecondCounter() - deadline) >= 0;
}

ScriptHeap::PausedClock::PausedClock (ScriptHeap* heapToPause)
    : heap (heapToPause), pausedAt (juce::Time::getMillisecondCounter())
{
    if (heap != nullptr)
        ++heap->pauseDepth;
}

ScriptHeap::PausedClock::~PausedClock()
{
    if (heap == nullptr)
        return;

    if (--heap->pauseDepth == 0)
        heap->deadline += juce::Time::getMillisecondCounter() - pausedAt;
}

ScriptHeap::BlockHeader* ScriptHeap::headerOf (void* userBlock) noexcept
{
    return reinterpret_cast<BlockHeader*> (static_cast<char*> (userBlock) - largeHeaderSize);
}

void* ScriptHeap::userBlockOf (BlockHeader* header) noexcept
{
    return reinterpret_cast<char*> (header) + largeHeaderSize;
}

bool ScriptHeap::admits (size_t growth) noexcept
{
    if (growth > limits.memoryLimitBytes - bytesInUse || bytesInUse > limits.memoryLimitBytes)
    {
        refusedAllocation = true;
        return false;
    }

    return true;
}

void* ScriptHeap::allocateBlock (size_t size) noexcept
{
    static_assert (sizeof (BlockHeader) == largeHeaderSize);
    void* userBlock = nullptr;

    if (isPooled (size))
    {
        auto* block = static_cast<char*> (pool.allocate (size + smallHeaderSize));

        if (block == nullptr)
            return nullptr;

        userBlock = block + smallHeaderSize;
    }
    else
    {
        auto* header = static_cast<BlockHeader*> (std::malloc (size + largeHeaderSize));

        if (header == nullptr)
            return nullptr;

        *header = { newestBlock, nullptr, 0, size };

        if (newestBlock != nullptr)
            newestBlock->newer = header;

        newestBlock = header;
        userBlock = userBlockOf (header);
    }

    sizeOf (userBlock) = size;
    bytesInUse += size;
    return userBlock;
}

void ScriptHeap::releaseBlock (void* userBlock) noexcept
{
    const auto size = sizeOf (userBlock);
    bytesInUse -= size;

    if (isPooled (size))
    {
        pool.release (static_cast<char*> (userBlock) - smallHeaderSize, size + smallHeaderSize);
        return;
    }

    auto* header = headerOf (userBlock);

    if (header->older != nullptr)
        header->older->newer = header->newer;

    if (header->newer != nullptr)
        header->newer->older = header->older;
    else
        newestBlock = header->older;

    std::free (header);
}

void* ScriptHeap::allocate (void* udata, duk_size_t size)
{
    auto& heap = *static_cast<ScriptHeap*> (udata);

    if (! heap.admits (size))
        return nullptr;

    return heap.allocateBlock (size);
}

void* ScriptHeap::reallocate (void* udata, void* block, duk_size_t size)
{
    if (block == nullptr)
        return allocate (udata, size);

    auto& heap = *static_cast<ScriptHeap*> (udata);

    if (size == 0)
    {
        heap.releaseBlock (block);
        return nullptr;
    }

    const auto oldSize = sizeOf (block);

    if (size > oldSize && ! heap.admits (size - oldSize))
        return nullptr;

    // A pooled block whose size class holds the new size stays where it is.
    if (isPooled (oldSize) && isPooled (size) && ScriptBlockPool::sameClass (oldSize + smallHeaderSize, size + smallHeaderSize))
    {
        heap.bytesInUse = heap.bytesInUse - oldSize + size;
        sizeOf (block) = size;
        return block;
    }

    if (! isPooled (oldSize) && ! isPooled (size))
    {
        auto* header = static_cast<BlockHeader*> (std::realloc (headerOf (block), size + largeHeaderSize));

        if (header == nullptr)
            return nullptr;

        // The block may have moved: its neighbours learn where it is now.
        if (header->older != nullptr)
            header->older->newer = header;

        if (header->newer != nullptr)
            header->newer->older = header;
        else
            heap.newestBlock = header;

        heap.bytesInUse = heap.bytesInUse - oldSize + size;
        header->size = size;
        return userBlockOf (header);
    }

    // Between the pool and the program's allocator: a new block, and the old
    // one stays untouched when there is none.
    auto* moved = heap.allocateBlock (size);

    if (moved == nullptr)
        return nullptr;

    std::memcpy (moved, block, juce::jmin (oldSize, (size_t) size));
    heap.releaseBlock (block);
    return moved;
}

void ScriptHeap::release (void* udata, void* block)
{
    if (block != nullptr)
        static_cast<ScriptHeap*> (udata)->releaseBlock (block);
}

void ScriptHeap::fatal (void*, const char* message)
{
    throw FatalError (message != nullptr ? message : "fatal error");
}
