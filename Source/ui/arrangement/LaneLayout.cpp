/*
 * Computes lane positions and navigator sizes from lane heights and lengths. stack, contentHeight
 * and laneAt walk the heights in the same way, counting a negative height as zero, so drawing,
 * sizing and hit-testing agree. Sums run in 64 bits and are narrowed at the end.
 */
#include "ui/arrangement/LaneLayout.h"

#include <cmath>
#include <limits>

int LaneLayout::clampToInt (double value) noexcept
{
    if (std::isnan (value))
        return 0;

    // Limits before casting, because converting an out-of-range double to int is undefined.
    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), value);
}

int LaneLayout::pixelsFor (double seconds, double zoom) noexcept
{
    return juce::jmax (0, clampToInt (seconds * zoom));
}

std::vector<int> LaneLayout::stack (const std::vector<int>& heights, int top)
{
    std::vector<int> tops;
    tops.reserve (heights.size());
    juce::int64 y = top;

    for (const auto height : heights)
    {
        tops.push_back ((int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                            (juce::int64) std::numeric_limits<int>::max(), y));
        y += juce::jmax (0, height);
    }

    return tops;
}

int LaneLayout::contentHeight (const std::vector<int>& heights, int top) noexcept
{
    juce::int64 sum = top;

    for (const auto height : heights)
        sum += juce::jmax (0, height);

    return (int) juce::jmin ((juce::int64) std::numeric_limits<int>::max(), sum);
}

int LaneLayout::contentWidth (double longestSeconds, double zoom) noexcept
{
    const auto lane = pixelsFor (longestSeconds, zoom);
    // Compares against the maximum less the header, since adding first could overflow.
    return lane > std::numeric_limits<int>::max() - headerWidth ? std::numeric_limits<int>::max() : headerWidth + lane;
}

int LaneLayout::laneAt (const std::vector<int>& heights, int y, int top) noexcept
{
    juce::int64 laneTop = top;

    for (size_t i = 0; i < heights.size(); ++i)
    {
        const juce::int64 bottom = laneTop + juce::jmax (0, heights[i]);

        // Spans exclude their bottom: heights 85, 0, 60 from 25 put y 110 in lane 2, and the empty
        // lane 1 cannot be hit.
        if (y >= laneTop && y < bottom)
            return (int) i;

        laneTop = bottom;
    }

    return -1;
}

juce::Point<int> LaneLayout::minimumSizeFor (const juce::Component& navigator)
{
    // Climbs through the parents, as the viewport need not be the direct one.
    for (auto* parent = navigator.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
    {
        if (auto* viewport = dynamic_cast<juce::Viewport*> (parent))
        {
            const auto w = viewport->getMaximumVisibleWidth(), h = viewport->getMaximumVisibleHeight();
            return { w < 1 ? minimumWidth : w, h < 1 ? minimumHeight : h };
        }
    }

    return { minimumWidth, minimumHeight };
}
