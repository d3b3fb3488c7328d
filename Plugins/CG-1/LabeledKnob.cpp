/*
 * Puts a rotary slider under a painted caption and ties it to a parameter through an attachment,
 * which then carries changes both ways between the slider and the tree.
 */
#include "LabeledKnob.h"

#include "VelourColours.h"

namespace CG1
{
    namespace
    {
        constexpr int labelHeight = 16;
    }

    LabeledKnob::LabeledKnob (juce::AudioProcessorValueTreeState& state, const juce::String& paramID,
                              const juce::String& labelText)
        : label (labelText)
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // The false leaves the value box editable; the box is 80 x 18 and takes its height from
        // the slider's bounds.
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 18);
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (slider);

        // An ID that the state does not hold leaves the knob unbound.
        if (state.getParameter (paramID) != nullptr)
            attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, paramID, slider);
    }

    void LabeledKnob::paint (juce::Graphics& g)
    {
        g.setColour (VelourColours::gold);
        g.setFont (juce::Font (12.0f, juce::Font::plain).withExtraKerningFactor (0.15f));
        g.drawText (label.toUpperCase(), 0, 0, getWidth(), juce::jmin (getHeight(), labelHeight),
                    juce::Justification::centred, false);
    }

    void LabeledKnob::resized()
    {
        // paint draws the caption in the strip left free here; in the editor's row of 174 the
        // slider gets 158.
        slider.setBounds (0, labelHeight, getWidth(), getHeight() - labelHeight);
    }
}
