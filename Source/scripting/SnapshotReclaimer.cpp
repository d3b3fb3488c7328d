#include "scripting/SnapshotReclaimer.h"

#include <thread>

namespace
{
    // Innermost read scope of the calling thread; scopes link to the one they nest in.
    thread_local const SnapshotReclaimer::ReadScope* innermostScope = nullptr;
}

SnapshotReclaimer::ReadScope::ReadScope (SnapshotReclaimer& owner) noexcept
    : reclaimer (owner), previous (innermostScope)
{
    // Count ourselves in the slot of the current phase; when a writer flipped the
    // phase in between, step back and count in the new slot, so that a writer
    // waiting for the old slot never misses a reader that saw the old lists.
    for (;;)
    {
        const auto current = reclaimer.phase.load();
        slot = current & 1u;
        reclaimer.readers[slot].fetch_add (1);

        if (reclaimer.phase.load() == current)
            break;

        reclaimer.readers[slot].fetch_sub (1);
    }

    innermostScope = this;
}

SnapshotReclaimer::ReadScope::~ReadScope() noexcept
{
    innermostScope = previous;
    reclaimer.readers[slot].fetch_sub (1);
}

SnapshotReclaimer::~SnapshotReclaimer()
{
    // Nobody reads any more when the owner goes; everything retired can be freed.
    retired.clear();
}

bool SnapshotReclaimer::isReadingOnThisThread() const noexcept
{
    for (auto* scope = innermostScope; scope != nullptr; scope = scope->previous)
        if (&scope->reclaimer == this)
            return true;

    return false;
}

bool SnapshotReclaimer::synchronise()
{
    if (isReadingOnThisThread())
        return false;

    const std::lock_guard<std::mutex> gracePeriod (gracePeriodMutex);

    std::vector<std::unique_ptr<RetiredBase>> toFree;

    {
        const std::lock_guard<std::mutex> lock (retiredMutex);
        toFree.swap (retired);
    }

    // New readers now count in the other slot and see only the new lists.
    const auto oldSlot = phase.fetch_add (1) & 1u;

    for (int spins = 0; readers[oldSlot].load() != 0; ++spins)
    {
        if (spins < 64)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for (std::chrono::microseconds (50));
    }

    toFree.clear();
    return true;
}
