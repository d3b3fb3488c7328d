#pragma once

#include <juce_core/juce_core.h>

#include "scripting/ScriptBlockPool.h"

#include <duktape.h>

#include <stdexcept>

/** One Duktape heap for one script run, with the limits every run has: an
    execution time limit (time spent in the script's own dialogs does not
    count) and a memory cap. Either limit ends the script with an error the
    run reports; the heap is then destroyed with the run. A fatal Duktape
    error throws FatalError instead of aborting the program, and so does the
    collector when it is still at work after the time limit (it looks at the
    clock every few thousand objects it marks or sweeps): such a heap is not
    handed to Duktape again, its blocks are freed directly, since the heap
    owns them all (small ones in a pool of large chunks, larger ones in a
    list). The time limit therefore also bounds collecting and destroying
    the heap.
    Lives on the thread that runs the script. */
class ScriptHeap
{
public:
    struct Limits
    {
        int timeLimitMs = 10000;
        size_t memoryLimitBytes = (size_t) 256 * 1024 * 1024;
    };

    /** Thrown from Duktape's fatal handler and from a collection past the
        time limit; the heap is left alone afterwards. */
    struct FatalError : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    explicit ScriptHeap (Limits limits);
    ~ScriptHeap();

    /** The heap's context, or null when it could not be created. */
    duk_context* getContext() const noexcept { return context; }

    /** The heap a context belongs to. */
    static ScriptHeap* fromContext (duk_context* ctx);

    /** After a FatalError Duktape's state is unknown: it is not asked to
        destroy the heap, whose blocks are freed directly instead. */
    void abandon() noexcept { context = nullptr; }

    bool hasTimedOut() const noexcept;

    /** Counts one step of the collector's work; true once every few
        thousand steps, when the clock is worth reading. */
    bool isClockCheckDue() noexcept
    {
        if (--collectionStepsUntilClockCheck > 0)
            return false;

        collectionStepsUntilClockCheck = collectionStepsPerClockCheck;
        return true;
    }

    /** Stops the run's clock while a dialog waits for the user. */
    class PausedClock
    {
    public:
        explicit PausedClock (ScriptHeap* heapToPause);
        ~PausedClock();

    private:
        ScriptHeap* heap;
        juce::uint32 pausedAt;
        JUCE_DECLARE_NON_COPYABLE (PausedClock)
    };

    size_t getBytesInUse() const noexcept { return bytesInUse; }

    /** True once an allocation was refused for the memory cap. */
    bool hasRefusedAllocation() const noexcept { return refusedAllocation; }

private:
    struct BlockHeader;

    static void* allocate (void* udata, duk_size_t size);
    static void* reallocate (void* udata, void* block, duk_size_t size);
    static void release (void* udata, void* block);
    static void fatal (void* udata, const char* message);
    static BlockHeader* headerOf (void* userBlock) noexcept;
    static void* userBlockOf (BlockHeader* header) noexcept;
    bool admits (size_t growth) noexcept;
    void* allocateBlock (size_t size) noexcept;
    void releaseBlock (void* userBlock) noexcept;
    void freeAllBlocks() noexcept;

    // About a millisecond of marking or sweeping on a slow machine.
    static constexpr int collectionStepsPerClockCheck = 4096;

    const Limits limits;
    juce::uint32 deadline;
    int pauseDepth = 0;
    size_t bytesInUse = 0;
    ScriptBlockPool pool;                 // blocks up to about a KiB
    BlockHeader* newestBlock = nullptr;   // every larger block given out, newest first
    int collectionStepsUntilClockCheck = collectionStepsPerClockCheck;
    bool refusedAllocation = false;
    duk_context* context = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ScriptHeap)
};
