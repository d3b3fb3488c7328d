#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The flat look of the side panel's property panel: bar sliders as a plain
    translucent fill, section headers on the panel colour and a label column
    of at most 160 pixels. The property view owns one and sets it on its
    panel. Message thread only (painting and layout). */
class PropertyPanelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PropertyPanelLookAndFeel();
    ~PropertyPanelLookAndFeel() override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawPropertyPanelSectionHeader (juce::Graphics&, const juce::String& name, bool isOpen,
                                         int width, int height) override;
    juce::Rectangle<int> getPropertyComponentContentPosition (juce::PropertyComponent&) override;

    /** The content area for a row of this size (the label takes the rest, left of it). */
    static juce::Rectangle<int> contentPositionFor (int width, int height) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE (PropertyPanelLookAndFeel)
};
