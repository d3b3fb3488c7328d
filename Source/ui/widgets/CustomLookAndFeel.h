#pragma once

#include "ui/widgets/BarSliderPeakHold.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A grey look with a film-strip knob: the knob shows the strip's frame for
    the slider's position inside a dashed orange arc, the vertical fader uses
    the fader picture and the bar sliders are peak-hold meters (2000 ms in
    both directions). The Session holds one instance; no widget is given it.
    Message thread only (painting). */
class CustomLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel();
    ~CustomLookAndFeel() override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** The strip frame a knob at this position shows: rounded up, so any
        position above 0 leaves frame 0. */
    static int frameForPosition (float sliderPos, int numFrames) noexcept;

    BarSliderPeakHold peakHold;

private:
    JUCE_DECLARE_NON_COPYABLE (CustomLookAndFeel)
};
