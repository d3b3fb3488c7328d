#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One of EK-1's captioned knobs: a rotary slider with an editable value box
    below and its caption above, on a faint rounded plate. The editor binds the
    slider to a parameter and sets its value texts. Message thread only. */
class EK1LabeledKnob : public juce::Component
{
public:
    explicit EK1LabeledKnob (const juce::String& labelText);

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Slider slider;
    juce::Label label;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EK1LabeledKnob)
};
