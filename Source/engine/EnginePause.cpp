#include "engine/EnginePause.h"

#include <thread>

void EnginePause::pause() noexcept
{
    pauses.fetch_add (1);

    // Audio blocks are short, and the audio thread takes no lock the message
    // thread could be holding here, so the wait always ends.
    while (blocksInGraph.load() > 0)
        std::this_thread::yield();
}

void EnginePause::resume() noexcept
{
    if (pauses.load() > 0)
        pauses.fetch_sub (1);
}

EnginePause::ScopedBlock::ScopedBlock (EnginePause* pauseToUse) noexcept
    : pause (pauseToUse)
{
    if (pause == nullptr)
        return;

    pause->blocksInGraph.fetch_add (1);

    if (pause->pauses.load() > 0)
        pause->blocksInGraph.fetch_sub (1);
    else
        entered = true;
}

EnginePause::ScopedBlock::~ScopedBlock()
{
    if (entered)
        pause->blocksInGraph.fetch_sub (1);
}
