#pragma once

#include <juce_graphics/juce_graphics.h>

class Module;
class Pin;

/** Geometry of cables on the patch canvas: where a cable ends at a pin, the
    outline of the cable being dragged, and the hit tests for clicking and
    cutting cables. Points are in canvas coordinates. Pure functions. */
class CableGeometry
{
public:
    /** Distance from p to the segment a..b (to the nearer end when the
        perpendicular foot lies outside the segment). */
    static float distanceToSegment (juce::Point<float> p, juce::Point<float> a, juce::Point<float> b) noexcept;

    /** True when the segments a1..a2 and b1..b2 cross or touch. */
    static bool segmentsIntersect (juce::Point<float> a1, juce::Point<float> a2,
                                   juce::Point<float> b1, juce::Point<float> b2) noexcept;

    /** Where a cable meets the pin: its left edge, half-way down the square. */
    static juce::Point<int> cableEnd (const Module& module, const Pin& pin) noexcept;

    /** The centre of the pin's 10 x 10 square. */
    static juce::Point<int> pinCentre (const Module& module, const Pin& pin) noexcept;

    /** The filled outline of a cable dragged from start to end: two cubic
        curves that leave and enter horizontally, stroked 2 pixels wide. */
    static juce::Path draggedCableOutline (juce::Point<int> start, juce::Point<int> end);

    /** Moves the ends of every cable of container to its pins' current places. */
    static void layoutCables (Module& container);

    static constexpr int pinSize = 10;
};
