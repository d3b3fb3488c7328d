#pragma once

#include "ElegantDarkLookAndFeel.h"
#include "FlangerPhaserVisualizer.h"
#include "PresetBar.h"

#include <juce_audio_processors/juce_audio_processors.h>

class JT1AudioProcessor;

/** JT-1's fixed 820 x 560 window: title, preset row, mode buttons, the
    response display, seven knobs and a column with the LFO shape, stage
    count, bypass and output. The mode buttons set "mode" themselves and a
    66 ms timer keeps them in step with it. Message thread only. */
class JT1AudioProcessorEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit JT1AudioProcessorEditor (JT1AudioProcessor&);
    ~JT1AudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void setMode (int mode);

    class LabelledKnob : public juce::Component
    {
    public:
        explicit LabelledKnob (const juce::String& caption);
        void resized() override;

        juce::Slider slider;
        juce::Label label;
    };

private:
    void timerCallback() override { refreshModeButtons(); }
    void refreshModeButtons();

    JT1AudioProcessor& processorRef;
    ElegantDarkLookAndFeel lookAndFeel;

public:
    juce::Label titleLabel, subtitleLabel;
    PresetBar presetBar;
    FlangerPhaserVisualizer visualizer;
    juce::TextButton flangerButton { "Flanger" }, phaserButton { "Phaser" }, hybridButton { "Hybrid" };
    LabelledKnob rateKnob { "Rate" }, depthKnob { "Depth" }, manualKnob { "Manual" }, feedbackKnob { "Feedback" },
                 widthKnob { "Width" }, toneKnob { "Tone" }, mixKnob { "Mix" }, outputKnob { "Output" };
    juce::Label lfoLabel, stagesLabel;
    juce::ComboBox lfoBox, stagesBox;
    juce::ToggleButton bypassButton { "Bypass" };

private:
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> lfoAttachment, stagesAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JT1AudioProcessorEditor)
};
