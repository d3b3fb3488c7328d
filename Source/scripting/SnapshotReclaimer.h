#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

/** Frees listener lists that a bus has replaced, once no thread can still be
    walking them (read-copy-update with two reader counters).

    Readers (a notification pass, possibly on the audio thread) enter a
    ReadScope, which takes no lock and does not allocate. Writers swap in a new
    list, retire the old one and call synchronise(), which waits until every
    reader that might have seen the old list has left, then frees it. After
    synchronise() returns, no pass that began before the swap is still running.

    Called from inside a ReadScope of the same reclaimer (a listener that
    changes its own bus), synchronise() cannot wait for its own pass: it only
    defers the freeing to a later call or to the destructor. */
class SnapshotReclaimer
{
public:
    SnapshotReclaimer() = default;
    ~SnapshotReclaimer();

    class ReadScope
    {
    public:
        explicit ReadScope (SnapshotReclaimer& owner) noexcept;
        ~ReadScope() noexcept;

    private:
        SnapshotReclaimer& reclaimer;
        const ReadScope* previous;
        unsigned slot = 0;

        friend class SnapshotReclaimer;
        JUCE_DECLARE_NON_COPYABLE (ReadScope)
    };

    /** Hands over an object that readers may still see; it is deleted by a later synchronise(). */
    template <typename Type>
    void retire (const Type* object)
    {
        if (object == nullptr)
            return;

        const std::lock_guard<std::mutex> lock (retiredMutex);
        retired.push_back (std::make_unique<Retired<Type>> (object));
    }

    /** Waits for the readers that began before this call, then frees what was retired before it.
        Returns false when it had to defer because the calling thread is itself reading. */
    bool synchronise();

    /** True while the calling thread is inside a ReadScope of this reclaimer. */
    bool isReadingOnThisThread() const noexcept;

private:
    struct RetiredBase
    {
        virtual ~RetiredBase() = default;
    };

    template <typename Type>
    struct Retired : RetiredBase
    {
        explicit Retired (const Type* o) : object (o) {}
        ~Retired() override { delete object; }
        const Type* object;
    };

    std::atomic<unsigned> phase { 0 };
    std::atomic<int> readers[2] { { 0 }, { 0 } };

    std::mutex gracePeriodMutex;
    std::mutex retiredMutex;
    std::vector<std::unique_ptr<RetiredBase>> retired;

    JUCE_DECLARE_NON_COPYABLE (SnapshotReclaimer)
};
