#include "project/Track.h"

Track::Track (Type trackType) : type (trackType)
{
}

bool Track::addSend (juce::int64 busModuleIndex, float amount)
{
    const int count = numSends.load (std::memory_order_relaxed);

    if (count >= maxSends)
        return false;

    sends[(size_t) count].busModuleIndex.store (busModuleIndex, std::memory_order_relaxed);
    sends[(size_t) count].amount.store (amount, std::memory_order_relaxed);
    numSends.store (count + 1, std::memory_order_release);
    return true;
}

bool Track::removeSend (int index)
{
    const int count = numSends.load (std::memory_order_relaxed);

    if (! juce::isPositiveAndBelow (index, count))
        return false;

    // Shrinking first means the audio thread never reads past the new end. A
    // block that runs during the shift may pair one send's bus with its
    // neighbour's amount for that block; nothing is read out of range.
    numSends.store (count - 1, std::memory_order_release);

    for (int i = index; i < count - 1; ++i)
    {
        sends[(size_t) i].busModuleIndex.store (sends[(size_t) i + 1].busModuleIndex.load());
        sends[(size_t) i].amount.store (sends[(size_t) i + 1].amount.load());
    }

    return true;
}

void Track::setSendAmount (int index, float amount) noexcept
{
    if (juce::isPositiveAndBelow (index, maxSends))
        sends[(size_t) index].amount.store (amount, std::memory_order_relaxed);
}

int Track::getNumSends() const noexcept
{
    return numSends.load (std::memory_order_acquire);
}

Track::Send Track::getSend (int index) const noexcept
{
    if (! juce::isPositiveAndBelow (index, maxSends))
        return {};

    return { sends[(size_t) index].busModuleIndex.load (std::memory_order_relaxed),
             sends[(size_t) index].amount.load (std::memory_order_relaxed) };
}
