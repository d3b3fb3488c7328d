#pragma once

/** The level meter of one side of a channel strip: the displayed level rises
    to its target at once and falls by 0.95 per tick; the peak holds for 120
    ticks, then falls by 0.97 per tick. A tick is the strip's 16 ms timer.
    Message thread; a plain value, so tests drive it without a window. */
class StripMeter
{
public:
    static constexpr float fallFactor = 0.95f;
    static constexpr float peakFallFactor = 0.97f;
    static constexpr int peakHoldTicks = 120;
    static constexpr float repaintThreshold = 0.001f;

    /** Moves one tick towards target; returns whether the level or the peak
        moved by more than the repaint threshold. */
    bool tick (float target) noexcept;

    /** Silent and settled: nothing will move until the target rises. */
    bool isAtRest (float target) const noexcept
    {
        return target <= repaintThreshold && level <= repaintThreshold && peak <= repaintThreshold && hold == 0;
    }

    float level = 0.0f;
    float peak = 0.0f;
    int hold = 0;
};
