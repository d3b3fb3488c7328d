#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The arrangement's geometry in navigator coordinates: the 140-pixel
    header column at the left, the ruler strip on top, lanes stacked below it
    without gaps, and the navigator sized to its lanes. Plain arithmetic over
    lane heights and lengths, so the navigator and its tests share one rule.
    Every pixel figure is limited to what an int holds: a hostile length or
    zoom never overflows a size. */
class LaneLayout
{
public:
    static constexpr int headerWidth = 140;       // x of every lane
    static constexpr int timelineHeight = 25;     // the ruler's height, y of the first lane
    static constexpr int newLaneHeight = 85;
    static constexpr int minimumWidth = 600, minimumHeight = 200;   // without a viewport

    /** value truncated into the int range (NaN: 0), so no pixel figure overflows. */
    static int clampToInt (double value) noexcept;

    /** Pixels for seconds at zoom (pixels per second), truncated, within 0 .. int max. */
    static int pixelsFor (double seconds, double zoom) noexcept;

    /** The y of each lane: the first at top, each next at the bottom of the one above. */
    static std::vector<int> stack (const std::vector<int>& heights, int top = timelineHeight);

    /** top + the sum of the heights. */
    static int contentHeight (const std::vector<int>& heights, int top = timelineHeight) noexcept;

    /** 140 + the longest lane's pixels. */
    static int contentWidth (double longestSeconds, double zoom) noexcept;

    /** The lane whose vertical span holds y, spans counted from top; -1 for none. */
    static int laneAt (const std::vector<int>& heights, int y, int top = timelineHeight) noexcept;

    /** The size the navigator may not go below: the visible area of the
        nearest enclosing viewport (a side below 1 counts as 600 or 200),
        or 600 x 200 outside a viewport. */
    static juce::Point<int> minimumSizeFor (const juce::Component& navigator);

    /** Headers stay at the viewport's left edge while the view scrolls. */
    static int headerX (int navigatorX) noexcept { return navigatorX < 0 ? -navigatorX : 0; }

    LaneLayout() = delete;
};
