/*
 * Gives a channel meter its motion and tells the caller when to repaint.
 */
#include "engine/StripMeter.h"

#include <cmath>

bool StripMeter::tick (float target) noexcept
{
    const float oldLevel = level, oldPeak = peak;

    // Rises at once, falls exponentially (also below the target).
    level = level > target ? level * fallFactor : target;

    if (level >= peak)
    {
        peak = level;
        hold = peakHoldTicks;
    }
    else if (hold > 0)
    {
        --hold;
    }
    else
    {
        peak *= peakFallFactor;
    }

    // A fall from 0.01 to 0.0095 moves only 0.0005, so it reports no repaint.
    return std::abs (level - oldLevel) > repaintThreshold || std::abs (peak - oldPeak) > repaintThreshold;
}
