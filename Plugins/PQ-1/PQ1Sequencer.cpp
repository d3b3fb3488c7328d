/*
 * Keeps the table of step lengths shared by the clock and the panel's rate box, and two separate
 * resets: one for the grid and settings, one for the clock and its display values.
 */
#include "PQ1Sequencer.h"

namespace PQ1
{
    namespace
    {
        constexpr RateOption rates[6] {
            { "1/4", 1.0 }, { "1/8", 0.5 }, { "1/8T", 1.0 / 3.0 }, { "1/16", 0.25 }, { "1/16T", 1.0 / 6.0 }, { "1/32", 0.125 },
        };
    }

    const RateOption& seqRateOption (int index)
    {
        return rates[juce::jlimit (0, 5, index)];
    }

    void SequencerState::restoreDefaults() noexcept
    {
        for (auto& track : steps)
            for (auto& cell : track)
            {
                cell.on.store (false);
                cell.velocity.store (0.8f);
            }
        enabled.store (false);
        sync.store (0);
        hold.store (0);
        // Index 3 is 1/16, a quarter of a beat, so the 16 steps last four beats.
        rate.store (3);
        numSteps.store (16);
        swing.store (0.0f);
    }

    void SequencerState::stopClock() noexcept
    {
        running = false;
        heldNotes = 0;
        clockBeats = 0.0;
        stepCounter = 0;
        // The grid draws no play-head for -1.
        currentStep.store (-1, std::memory_order_relaxed);
        playing.store (false, std::memory_order_relaxed);
    }
}
