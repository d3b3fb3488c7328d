#include "scripting/ScriptHeap.h"

#include <cstdlib>

namespace
{
    // Each block carries its size in front, so the cap can count what is freed.
    constexpr size_t headerSize = alignof (std::max_align_t);

    size_t& sizeOf (void* userBlock) noexcept
    {
        return *reinterpret_cast<size_t*> (static_cast<char*> (userBlock) - headerSize);
    }
}

// Called by Duktape's interrupt handler every few thousand instructions.
extern "C" int wirebank_duktape_exec_timeout_check (void* udata)
{
    auto* heap = static_cast<ScriptHeap*> (udata);
    return heap != nullptr && heap->hasTimedOut() ? 1 : 0;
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
        duk_destroy_heap (context);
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

void* ScriptHeap::allocate (void* udata, duk_size_t size)
{
    auto& heap = *static_cast<ScriptHeap*> (udata);

    if (size > heap.limits.memoryLimitBytes - heap.bytesInUse || heap.bytesInUse > heap.limits.memoryLimitBytes)
    {
        heap.refusedAllocation = true;
        return nullptr;
    }

    auto* raw = static_cast<char*> (std::malloc (size + headerSize));

    if (raw == nullptr)
        return nullptr;

    heap.bytesInUse += size;
    auto* block = raw + headerSize;
    sizeOf (block) = size;
    return block;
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

    const auto oldSize = sizeOf (block);

    if (size > oldSize && size - oldSize > heap.limits.memoryLimitBytes - heap.bytesInUse)
    {
        heap.refusedAllocation = true;
        return nullptr;
    }

    auto* raw = static_cast<char*> (std::realloc (static_cast<char*> (block) - headerSize, size + headerSize));

    if (raw == nullptr)
        return nullptr;

    heap.bytesInUse = heap.bytesInUse - oldSize + size;
    auto* resized = raw + headerSize;
    sizeOf (resized) = size;
    return resized;
}

void ScriptHeap::release (void* udata, void* block)
{
    if (block == nullptr)
        return;

    auto& heap = *static_cast<ScriptHeap*> (udata);
    heap.bytesInUse -= sizeOf (block);
    std::free (static_cast<char*> (block) - headerSize);
}

void ScriptHeap::fatal (void*, const char* message)
{
    throw FatalError (message != nullptr ? message : "fatal error");
}
