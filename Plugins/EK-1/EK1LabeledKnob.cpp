/*
 * Builds a captioned rotary knob whose slider and caption are child components, drawn over a faint
 * plate that the component paints itself.
 */
#include "EK1LabeledKnob.h"

EK1LabeledKnob::EK1LabeledKnob (const juce::String& labelText)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 16);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (slider);

    label.setText (labelText, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, juce::Colour (0xff9bb6d8));
    label.setFont (juce::Font (11.0f, juce::Font::bold));
    addAndMakeVisible (label);
}

void EK1LabeledKnob::paint (juce::Graphics& g)
{
    const auto plate = getLocalBounds().toFloat().reduced (2.0f);
    // The plate loses 2 pixels on each side, so a component up to 4 pixels wide or high has
    // nothing to draw.
    if (plate.isEmpty())
        return;
    g.setColour (juce::Colour (0x14ffffff));
    g.fillRoundedRectangle (plate, 8.0f);
    g.setColour (juce::Colour (0x18b8d4f0));
    g.drawRoundedRectangle (plate, 8.0f, 1.0f);
}

void EK1LabeledKnob::resized()
{
    auto bounds = getLocalBounds();
    // removeFromTop shrinks bounds, so the slider gets the rest: of 100 pixels, 16 and 84.
    label.setBounds (bounds.removeFromTop (juce::jmin (16, bounds.getHeight())));
    slider.setBounds (bounds);
}
