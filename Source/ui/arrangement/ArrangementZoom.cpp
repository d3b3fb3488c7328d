/*
 * Turns wheel and key input into new zooms and lane heights, bounded below by the minimums. The
 * zoom from wheelZoom or keyZoom is what viewXAfterZoom takes as newZoom, and the factor from
 * laneHeightFactor goes to scaledLaneHeight. An empty optional means there is nothing to apply.
 */
#include "ui/arrangement/ArrangementZoom.h"

#include "ui/arrangement/LaneLayout.h"

#include <cmath>
#include <limits>

std::optional<float> ArrangementZoom::wheelZoom (float zoom, float deltaY, double tempo) noexcept
{
    const auto sum = zoom + deltaY * stepFor (tempo);

    if (! std::isfinite (sum))
        return std::nullopt;

    const auto next = juce::jmax (minimumZoom, sum);
    // At zoom 1 a further step out is raised back to 1 and so reports no change.
    return next == zoom ? std::nullopt : std::optional<float> (next);
}

float ArrangementZoom::keyZoom (float zoom, int direction, double tempo) noexcept
{
    const auto next = zoom + (direction > 0 ? 1.0f : -1.0f) * stepFor (tempo);
    return std::isfinite (next) ? juce::jmax (minimumZoom, next) : zoom;
}

int ArrangementZoom::viewXAfterZoom (int pointerX, float oldZoom, float newZoom, int viewX) noexcept
{
    if (oldZoom <= 0.0f)
        return viewX;

    // With pointerX 340, zoom 40 to 80 and viewX 100, 200 lane pixels become 400 and the new view
    // x is 300; the pointer stays 240 pixels into the view.
    const auto scaled = LaneLayout::clampToInt ((double) (pointerX - LaneLayout::headerWidth) / oldZoom * newZoom);
    return LaneLayout::clampToInt ((double) scaled - pointerX + viewX + LaneLayout::headerWidth);
}

std::optional<double> ArrangementZoom::laneHeightFactor (float deltaY) noexcept
{
    const double factor = std::exp (0.5 * (double) deltaY);

    if (! std::isfinite (factor) || std::abs (factor - 1.0) < 0.0001)
        return std::nullopt;

    return factor;
}

int ArrangementZoom::scaledLaneHeight (int height, double factor) noexcept
{
    const double scaled = std::round ((double) height * factor);
    // A NaN would pass through jlimit and make the cast undefined, so the old height stands in for
    // it.
    return (int) juce::jlimit ((double) minimumLaneHeight, (double) maximumLaneHeight, std::isnan (scaled) ? (double) height : scaled);
}

juce::Rectangle<int> ArrangementZoom::overlayBounds (juce::Rectangle<int> viewArea) noexcept
{
    return { viewArea.getX() + (viewArea.getWidth() - overlayWidth) / 2,
             viewArea.getY() + (viewArea.getHeight() - overlayHeight) / 2, overlayWidth, overlayHeight };
}

int ArrangementZoom::draggerGrid (double rate, double tempo, float zoom) noexcept
{
    if (rate <= 0.0 || tempo <= 0.0)
        return 1;

    // At 44100 Hz, tempo 120 and zoom 40 a beat is 22050 samples, which gives 20 pixels.
    const double samplesPerBeat = rate / (tempo / 60.0);
    return LaneLayout::clampToInt ((double) LaneLayout::clampToInt (samplesPerBeat * zoom) / rate);
}
