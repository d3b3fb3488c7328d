#pragma once

#include "scripting/SnapshotReclaimer.h"

#include <atomic>
#include <memory>

/** An immutable object that the message thread replaces and the audio or
    export thread reads without waiting: publish() swaps the pointer and frees
    the previous object once every reader that might still see it has left.

    Readers hold a Reader for as long as they use the object; the Reader takes
    no lock and allocates nothing. publish() runs on the message thread only
    (it may wait for a reader that is running, never the other way round). */
template <typename Type>
class PublishedSnapshot
{
public:
    PublishedSnapshot() = default;

    explicit PublishedSnapshot (std::unique_ptr<const Type> initial) : current (initial.release()) {}

    ~PublishedSnapshot() { delete current.load(); }

    /** Message thread: makes next the object readers see from now on. */
    void publish (std::unique_ptr<const Type> next)
    {
        const Type* previous = current.exchange (next.release(), std::memory_order_acq_rel);
        reclaimer.retire (previous);
        reclaimer.synchronise();
    }

    /** The object as the writer last published it; for the publishing thread only. */
    const Type* getForWriter() const noexcept { return current.load (std::memory_order_acquire); }

    /** A read of the current object, valid while the Reader lives. Any thread. */
    class Reader
    {
    public:
        explicit Reader (PublishedSnapshot& owner) noexcept
            : scope (owner.reclaimer), object (owner.current.load (std::memory_order_acquire))
        {
        }

        const Type* get() const noexcept { return object; }
        const Type* operator->() const noexcept { return object; }
        const Type& operator*() const noexcept { return *object; }
        explicit operator bool() const noexcept { return object != nullptr; }

    private:
        SnapshotReclaimer::ReadScope scope;
        const Type* object;

        JUCE_DECLARE_NON_COPYABLE (Reader)
    };

private:
    std::atomic<const Type*> current { nullptr };
    SnapshotReclaimer reclaimer;

    JUCE_DECLARE_NON_COPYABLE (PublishedSnapshot)
};
