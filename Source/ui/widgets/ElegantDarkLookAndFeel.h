#pragma once

#include "ui/widgets/BarSliderPeakHold.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The application's dark look-and-feel with its indigo accent: a palette of
    colour ids over JUCE's dark scheme and its own scroll bars, buttons, text
    outlines, menus, combo boxes, fonts, sliders, knobs, title bar and tabs.

    The Project owns the one instance; start-up makes it the default
    look-and-feel and the main window takes its background colour from it.
    Message thread only (painting). */
class ElegantDarkLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ElegantDarkLookAndFeel();
    ~ElegantDarkLookAndFeel() override;

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h,
                                     int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                     bool drawTitleTextOnLeft) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;

    /** The peak hold shared by every bar slider drawn with this instance
        (horizontal bars hold 2000 ms, vertical ones 1000 ms). */
    BarSliderPeakHold peakHold;

    /** Thumb radius of linear faders: a quarter of the fader picture's full height (18). */
    static int faderThumbRadius();

private:
    JUCE_DECLARE_NON_COPYABLE (ElegantDarkLookAndFeel)
};
