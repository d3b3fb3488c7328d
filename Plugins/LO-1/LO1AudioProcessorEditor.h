#pragma once

#include "BassScope.h"
#include "ElegantDarkLookAndFeel.h"
#include "Keyboard/OnScreenKeyboardComponent.h"
#include "LO1AudioProcessor.h"
#include "TablePresets/PresetBar.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>

/** LO-1's window (1080 x 720): the header with the preset bar and AUDITION,
    the bass scope, four panels of knobs with the octave selector, and the
    on-screen keyboard. Its 22 ms timer carries the processor's output feed and
    note-on count to the scope. Message thread only. */
class LO1AudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit LO1AudioProcessorEditor (LO1AudioProcessor&);
    ~LO1AudioProcessorEditor() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    struct KnobControl
    {
        juce::Label label;
        juce::Slider slider;
    };

    static constexpr int numKnobs = 14;

    LO1AudioProcessor& audioProcessor;
    ElegantDarkLookAndFeel lookAndFeel;
    PresetBar presetBar;
    BassScope scope;
    OnScreenKeyboardComponent keyboard;
    juce::TextButton auditionButton { "AUDITION" };
    std::array<KnobControl, numKnobs> knobs;
    juce::ComboBox octaveBox;

    juce::Rectangle<int> oscSection, filterSection, ampSection, masterSection;

private:
    void drawSectionPanel (juce::Graphics&, juce::Rectangle<int> area, const juce::String& title) const;
    void configureKnob (KnobControl&, const juce::String& labelText);

    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, numKnobs> sliderAttachments;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> octaveAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LO1AudioProcessorEditor)
};
