#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The meter bars that the application's look-and-feels draw for the bar
    slider styles, with a peak marker that one instance shares among all the
    bar sliders it draws: the gradients lie at fixed positions in the
    slider's coordinates, and one time stamp restarts the hold of both bar
    directions. Message thread (painting). */
struct BarSliderPeakHold
{
    BarSliderPeakHold();

    /** LinearBar: the bar from the component's left edge to sliderPos and a
        2-pixel marker at the largest end seen within the hold window. */
    void drawHorizontal (juce::Graphics& g, int y, int height, float sliderPos,
                         juce::int64 nowMs, int holdWindowMs);

    /** LinearBarVertical: the bar from sliderPos / maxSliderPos * height down
        and a 1-pixel marker at the smallest top seen within the hold window. */
    void drawVertical (juce::Graphics& g, int x, int width, int height, float sliderPos,
                       float maxSliderPos, juce::int64 nowMs, int holdWindowMs);

    /** Draws the bar of a LinearBar or LinearBarVertical slider (holding the
        peak for the given windows) and returns true; other styles draw nothing
        and return false. */
    bool drawBar (juce::Graphics& g, juce::Slider::SliderStyle style, int x, int y, int width, int height,
                  float sliderPos, float maxSliderPos, juce::int64 nowMs,
                  int horizontalWindowMs, int verticalWindowMs);

    juce::ColourGradient verticalBarGradient, horizontalBarGradient;
    juce::int64 peakResetTimeMs = 0;
    int verticalBarPeak = 65535;
    int horizontalBarPeak = 0;
};
