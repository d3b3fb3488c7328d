#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

/** The zoom arithmetic of the arrangement: horizontal zoom by wheel and keys
    (pixels per second, never below 1), the view offset that keeps the time
    under the pointer in place, lane heights by wheel, the overlay's place
    and the dragger's grid. Pure functions, so the gestures are tested
    without a window. */
class ArrangementZoom
{
public:
    static constexpr float minimumZoom = 1.0f;
    static constexpr int minimumLaneHeight = 24, maximumLaneHeight = 400;
    static constexpr int overlayWidth = 320, overlayHeight = 100;

    /** One wheel step or key press changes the zoom by tempo / 8 pixels per second. */
    static float stepFor (double tempo) noexcept { return (float) (tempo * 0.125); }

    /** zoom + deltaY x tempo / 8, at least 1; nothing when that is the old zoom. */
    static std::optional<float> wheelZoom (float zoom, float deltaY, double tempo) noexcept;

    /** A key zoom: one step in (direction > 0) or out, at least 1. */
    static float keyZoom (float zoom, int direction, double tempo) noexcept;

    /** The view x after a zoom from oldZoom to newZoom that keeps the time
        under pointerX (navigator coordinates) under the pointer. */
    static int viewXAfterZoom (int pointerX, float oldZoom, float newZoom, int viewX) noexcept;

    /** e^(deltaY / 2); nothing when it differs from 1 by less than 0.0001. */
    static std::optional<double> laneHeightFactor (float deltaY) noexcept;

    /** round(height x factor) within 24 .. 400. */
    static int scaledLaneHeight (int height, double factor) noexcept;

    /** The overlay, centred in the visible area of the view. */
    static juce::Rectangle<int> overlayBounds (juce::Rectangle<int> viewArea) noexcept;

    /** The dragger's grid in pixels per beat: (int)((int)(samplesPerBeat x zoom) / rate). */
    static int draggerGrid (double rate, double tempo, float zoom) noexcept;

    ArrangementZoom() = delete;
};
