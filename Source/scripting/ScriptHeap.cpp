#include "scripting/ScriptHeap.h"

#include <cstdlib>

/** Sits in front of every block: its size, so the cap can count what is
    freed, and its neighbours in the heap's list of blocks. */
struct ScriptHeap::BlockHeader
{
    size_t size;
    BlockHeader* older;
    BlockHeader* newer;
};

namespace
{
    // A multiple of the strictest alignment, so blocks stay aligned for any type.
    constexpr size_t headerSize = (sizeof (size_t) + 2 * sizeof (void*) + alignof (std::max_align_t) - 1)
                                  / alignof (std::max_align_t) * alignof (std::max_align_t);
}

// Called by Duktape's interrupt handler every few thousand instructions.
extern "C" int wirebank_duktape_exec_timeout_check (void* udata)
{
    auto* heap = static_cast<ScriptHeap*> (udata);
    return heap != nullptr && heap->hasTimedOut() ? 1 : 0;
}

// Called by Duktape's collector between two rescans of the heap. Throwing
// leaves the collection half done, so the heap is abandoned (and its blocks
// freed) by whoever catches.
extern "C" void wirebank_duktape_collection_deadline_check (void* udata)
{
    if (wirebank_duktape_exec_timeout_check (udata) != 0)
        throw ScriptHeap::FatalError ("RangeError: execution timeout");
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
    return reinterpret_cast<BlockHeader*> (static_cast<char*> (userBlock) - headerSize);
}

void* ScriptHeap::userBlockOf (BlockHeader* header) noexcept
{
    return reinterpret_cast<char*> (header) + headerSize;
}

void* ScriptHeap::allocate (void* udata, duk_size_t size)
{
    auto& heap = *static_cast<ScriptHeap*> (udata);

    if (size > heap.limits.memoryLimitBytes - heap.bytesInUse || heap.bytesInUse > heap.limits.memoryLimitBytes)
    {
        heap.refusedAllocation = true;
        return nullptr;
    }

    static_assert (sizeof (BlockHeader) <= headerSize);
    auto* header = static_cast<BlockHeader*> (std::malloc (size + headerSize));

    if (header == nullptr)
        return nullptr;

    heap.bytesInUse += size;
    *header = { size, heap.newestBlock, nullptr };

    if (heap.newestBlock != nullptr)
        heap.newestBlock->newer = header;

    heap.newestBlock = header;
    return userBlockOf (header);
}

void* ScriptHeap::reallocate (void* udata, void* block, duk_size_t size)
{
    if (block == nullptr)
        return allocate (udata, size);

    auto& heap = *static_cast<ScriptHeap*> (udata);

    if (size == 0)
    {
        release (udata, block);
        return nullptr;
    }

    const auto oldSize = headerOf (block)->size;

    if (size > oldSize && size - oldSize > heap.limits.memoryLimitBytes - heap.bytesInUse)
    {
        heap.refusedAllocation = true;
        return nullptr;
    }

    auto* header = static_cast<BlockHeader*> (std::realloc (headerOf (block), size + headerSize));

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

void ScriptHeap::release (void* udata, void* block)
{
    if (block == nullptr)
        return;

    auto& heap = *static_cast<ScriptHeap*> (udata);
    auto* header = headerOf (block);

    if (header->older != nullptr)
        header->older->newer = header->newer;

    if (header->newer != nullptr)
        header->newer->older = header->older;
    else
        heap.newestBlock = header->older;

    heap.bytesInUse -= header->size;
    std::free (header);
}

void ScriptHeap::fatal (void*, const char* message)
{
    throw FatalError (message != nullptr ? message : "fatal error");
}
