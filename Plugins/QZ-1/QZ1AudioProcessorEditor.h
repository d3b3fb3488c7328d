#pragma once

#include "CrushScope.h"
#include "ElegantDarkLookAndFeel.h"
#include "TablePresets/PresetBar.h"

#include <juce_audio_processors/juce_audio_processors.h>

class QZ1AudioProcessor;

/** QZ-1's fixed 880 x 560 window: title, preset row and bypass switch in
    the header, the crush scope, and seven knobs bound to the parameters.
    Message thread only; it keeps no state of its own. */
class QZ1AudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit QZ1AudioProcessorEditor (QZ1AudioProcessor&);
    ~QZ1AudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    struct KnobControl
    {
        juce::Label label;
        juce::Slider slider;
    };

    static constexpr int knobCount = 7;

    // Reachable for the editor's tests.
    juce::Slider& getKnob (int index) noexcept { return knobs[(size_t) index].slider; }
    juce::Label& getKnobLabel (int index) noexcept { return knobs[(size_t) index].label; }
    juce::ToggleButton& getBypassButton() noexcept { return bypassButton; }
    PresetBar& getPresetBar() noexcept { return presetBar; }
    CrushScope& getScope() noexcept { return scope; }

private:
    void configureKnob (KnobControl&, const juce::String& labelText);

    QZ1AudioProcessor& processor;
    ElegantDarkLookAndFeel lookAndFeel;
    PresetBar presetBar;
    CrushScope scope;
    juce::ToggleButton bypassButton;
    std::array<KnobControl, knobCount> knobs;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, knobCount> sliderAttachments;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QZ1AudioProcessorEditor)
};
