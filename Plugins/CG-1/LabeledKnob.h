#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace CG1
{
    /** A rotary knob bound to one parameter, with its label in capitals above
        it and an editable value box below. Message thread only. */
    class LabeledKnob : public juce::Component
    {
    public:
        LabeledKnob (juce::AudioProcessorValueTreeState& state, const juce::String& paramID, const juce::String& labelText);

        void paint (juce::Graphics&) override;
        void resized() override;

        juce::Slider& getSlider() noexcept { return slider; }
        const juce::String& getLabel() const noexcept { return label; }

    private:
        juce::Slider slider;
        juce::String label;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledKnob)
    };
}
