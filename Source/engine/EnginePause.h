#pragma once

#include <atomic>

/** The patch editor's pause of the audio graph. The message thread pauses
    and resumes; the audio thread asks, at the start of each block, whether
    the graph may run. The audio thread never waits: while paused it skips the
    graph (the block stays silent). pause() returns only after a block that
    had already entered the graph has left it, so the caller may then change
    the graph knowing no block is inside it. */
class EnginePause
{
public:
    /** Message thread. Stops further blocks from entering the graph and waits
        for one in progress to finish. Each pause needs its own resume. */
    void pause() noexcept;

    /** Message thread. Ends one pause; blocks enter the graph again when no
        pause is left. */
    void resume() noexcept;

    bool isPaused() const noexcept { return pauses.load() > 0; }

    /** Audio thread: held for the span of one block's graph work. mayRun()
        is false while paused; the block must then skip the graph. */
    class ScopedBlock
    {
    public:
        explicit ScopedBlock (EnginePause* pauseToUse) noexcept;
        ~ScopedBlock();

        bool mayRun() const noexcept { return entered || pause == nullptr; }

    private:
        EnginePause* pause;
        bool entered = false;

        ScopedBlock (const ScopedBlock&) = delete;
        ScopedBlock& operator= (const ScopedBlock&) = delete;
    };

private:
    // Sequentially consistent on both sides: either the audio thread sees
    // the pause, or pause() sees the block counted and waits for it.
    std::atomic<int> pauses { 0 };
    std::atomic<int> blocksInGraph { 0 };
};
