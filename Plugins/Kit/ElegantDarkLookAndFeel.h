#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The dark look shared by every Wirebank plug-in editor: a fixed palette for
    JUCE's widgets, square check boxes, a segmented meter for horizontal
    sliders and rotary knobs drawn as a ring of 33 ticks around one frame of the
    kit's knob film strip.

    An editor owns one as a member, installs it on itself in its constructor
    (so every child inherits it) and calls setLookAndFeel (nullptr) first in its
    destructor. Message thread only; no state of its own. */
class ElegantDarkLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ElegantDarkLookAndFeel();
    ~ElegantDarkLookAndFeel() override;

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;

    /** The film strip's frame for a knob position: the position times the last
        frame's index, rounded up and clamped to the strip. */
    static int filmStripFrameIndex (float sliderPosProportional, int frameCount) noexcept;

    /** The decoded film strip, from JUCE's image cache (decoded once). */
    static juce::Image getFilmStrip();

    /** The typeface that stands in for the default sans-serif one. */
    static constexpr const char* defaultTypefaceName = "DejaVu Sans";

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ElegantDarkLookAndFeel)
};
