/*
 * Draws one bar and its peak marker per call. The drawing methods first forget a peak whose hold
 * window has run out, then let the current position push it outwards, and draw last.
 */
#include "ui/widgets/BarSliderPeakHold.h"

// Red marks the high end, the top or the right. Past 128 pixels the end colour simply continues.
BarSliderPeakHold::BarSliderPeakHold()
    : verticalBarGradient (juce::Colours::red, 0.0f, 0.0f, juce::Colours::chartreuse, 5.0f, 128.0f, false),
      horizontalBarGradient (juce::Colours::chartreuse, 0.0f, 0.0f, juce::Colours::red, 128.0f, 5.0f, false)
{
    verticalBarGradient.addColour (0.2, juce::Colours::lightgrey);
    horizontalBarGradient.addColour (0.8, juce::Colours::grey);
}

void BarSliderPeakHold::drawHorizontal (juce::Graphics& g, int y, int height, float sliderPos,
                                        juce::int64 nowMs, int holdWindowMs)
{
    g.setGradientFill (horizontalBarGradient);

    // With a window of 2000 ms, a stamp of 10000 still holds at 12000 and expires at 12001.
    if (nowMs - peakResetTimeMs > holdWindowMs)
    {
        peakResetTimeMs = nowMs;
        horizontalBarPeak = 0;
    }

    if (sliderPos > (float) horizontalBarPeak)
        horizontalBarPeak = (int) sliderPos;

    g.fillRect ((float) horizontalBarPeak, (float) y, 2.0f, (float) height);
    g.fillRect (0.0f, (float) y, sliderPos, (float) height);
}

void BarSliderPeakHold::drawVertical (juce::Graphics& g, int x, int width, int height, float sliderPos,
                                      float maxSliderPos, juce::int64 nowMs, int holdWindowMs)
{
    g.setGradientFill (verticalBarGradient);
    // Coordinates grow downwards, so the highest peak is the smallest top: position 30 of 120 in a
    // height of 200 gives 50. maxSliderPos must not be zero.
    const auto top = sliderPos / maxSliderPos * (float) height;

    if (nowMs - peakResetTimeMs > holdWindowMs)
    {
        peakResetTimeMs = nowMs;
        verticalBarPeak = 65535;
    }

    if ((float) verticalBarPeak > top)
        verticalBarPeak = (int) top;

    g.fillRect ((float) x, (float) verticalBarPeak, (float) width, 1.0f);
    // The bar is as tall as the full height, so it runs past the bottom edge, where clipping cuts
    // it.
    g.fillRect ((float) x, top, (float) width, (float) height);
}

bool BarSliderPeakHold::drawBar (juce::Graphics& g, juce::Slider::SliderStyle style, int x, int y, int width, int height,
                                 float sliderPos, float maxSliderPos, juce::int64 nowMs,
                                 int horizontalWindowMs, int verticalWindowMs)
{
    if (style == juce::Slider::LinearBar)
        drawHorizontal (g, y, height, sliderPos, nowMs, horizontalWindowMs);
    else if (style == juce::Slider::LinearBarVertical)
        drawVertical (g, x, width, height, sliderPos, maxSliderPos, nowMs, verticalWindowMs);
    else
        return false;

    return true;
}
