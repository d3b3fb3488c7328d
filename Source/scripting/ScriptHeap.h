#pragma once

#include <juce_core/juce_core.h>

#include <duktape.h>

#include <stdexcept>

/** One Duktape heap for one script run, with the limits every run has: an
    execution time limit (time spent in the script's own dialogs does not
    count) and a memory cap. Either limit ends the script with an error the
    run reports; the heap is then destroyed with the run. A fatal Duktape
    error throws FatalError instead of aborting the program.
    Lives on the thread that runs the script. */
class ScriptHeap
{
public:
    struct Limits
    {
        int timeLimitMs = 10000;
        size_t memoryLimitBytes = (size_t) 256 * 1024 * 1024;
    };

    /** Thrown from Duktape's fatal handler; the heap is left alone afterwards. */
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

    /** After a fatal error the heap is not destroyed: its state is unknown. */
    void abandon() noexcept { context = nullptr; }

    bool hasTimedOut() const noexcept;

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
    static void* allocate (void* udata, duk_size_t size);
    static void* reallocate (void* udata, void* block, duk_size_t size);
    static void release (void* udata, void* block);
    static void fatal (void* udata, const char* message);

    const Limits limits;
    juce::uint32 deadline;
    int pauseDepth = 0;
    size_t bytesInUse = 0;
    bool refusedAllocation = false;
    duk_context* context = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ScriptHeap)
};
