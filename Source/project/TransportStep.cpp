/*
 * Works out the next play position in samples. step() and seek() both pass through wrap(), which
 * applies the loop range; step() then looks for a loop marker crossed on the way and may replace
 * the result. The range is kept in seconds and converted at each call, so it follows the rate
 * passed in. The calls are const, yet step() does use up repeats in the marker snapshot it is
 * given.
 */
#include "project/TransportStep.h"

#include <cmath>
#include <limits>

namespace
{
// Limits instead of wrapping around, so a position too large for an int stays at the maximum and
// does not turn negative.
int toInt (juce::int64 value) noexcept
{
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), value);
}
} // namespace

juce::int64 TransportStep::snapToBlock (juce::int64 position, int blockSize) noexcept
{
    return blockSize > 0 ? position - position % blockSize : position;
}

juce::int64 TransportStep::toSamples (double seconds, double rate) noexcept
{
    const double samples = seconds * rate;

    // Casting an infinite or NaN value to an integer is undefined, so it becomes 0.
    if (! std::isfinite (samples))
        return 0;

    const double limit = (double) std::numeric_limits<int>::max();
    return (juce::int64) juce::jlimit (-limit, limit, samples + (samples >= 0.0 ? 1.0e-6 : -1.0e-6));
}

void TransportStep::setLoop (double startSeconds, double endSeconds, bool enabled) noexcept
{
    loopStart.store (std::isfinite (startSeconds) ? startSeconds : 0.0);
    loopEnd.store (std::isfinite (endSeconds) ? endSeconds : 0.0);
    loopEnabled.store (enabled);
}

TransportStep::Outcome TransportStep::wrap (juce::int64 position, double rate, int blockSize) const noexcept
{
    Outcome outcome { toInt (position), false };

    if (! loopEnabled.load())
        return outcome;

    const auto start = snapToBlock (toSamples (loopStart.load(), rate), blockSize);
    const auto end = snapToBlock (toSamples (loopEnd.load(), rate), blockSize);
    const auto length = end - start;

    // An empty or reversed range never wraps. A position before the loop start is also left alone,
    // so playback can run into the loop.
    if (length <= 0 || position < end)
        return outcome;

    // With blocks of 512, a loop from 1024 to 3072 and position 5800, the offset is 4776 % 2048 =
    // 680, rounded down to 512, so playback goes on at 1536.
    const auto offset = (position - start) % length;
    outcome.position = toInt (start + offset - (blockSize > 0 ? offset % blockSize : 0));
    outcome.releaseNotes = true;
    return outcome;
}

TransportStep::Outcome TransportStep::seek (juce::int64 requested, double rate, int blockSize) const noexcept
{
    return wrap (snapToBlock (requested, blockSize), rate, blockSize);
}

TransportStep::Outcome TransportStep::step (int old, juce::int64 requested, bool playing, double rate, int blockSize,
                                            PublishedSnapshot<MarkerList::Playback>* markers) const noexcept
{
    // The position follows the frames the device really rendered, so audio
    // and MIDI stay sample-exact whatever its block lengths; only where the
    // position wraps or jumps does it land on the block grid.
    auto outcome = wrap (requested, rate, blockSize);

    if (! playing || markers == nullptr)
        return outcome;

    const PublishedSnapshot<MarkerList::Playback>::Reader reader (*markers);

    if (! reader)
        return outcome;

    const auto& entries = reader->entries;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (! entries[i].loop || reader->repeatsLeft[i].load (std::memory_order_relaxed) <= 0)
            continue;

        const auto at = toSamples (entries[i].position, rate);

        // A marker exactly at the old position does not count, so landing on one does not trigger
        // it at once.
        if (! (old < at && at <= outcome.position))
            continue;

        juce::int64 target = 0;

        for (const auto& other : entries)
        {
            const auto otherAt = toSamples (other.position, rate);

            // The strict comparison keeps a marker from being its own target, and 0 remains when
            // nothing lies before it.
            if (otherAt < at && otherAt > target)
                target = otherAt;
        }

        reader->repeatsLeft[i].fetch_sub (1, std::memory_order_relaxed);
        outcome.position = toInt (snapToBlock (target, blockSize));
        outcome.releaseNotes = true;
        // At most one jump is made per call, and one repeat used.
        break;
    }

    return outcome;
}
