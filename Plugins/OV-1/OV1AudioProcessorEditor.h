#pragma once

#include "ElegantDarkLookAndFeel.h"
#include "Keyboard/OnScreenKeyboardComponent.h"
#include "OV1AudioProcessor.h"
#include "PadVisualizer.h"
#include "XmlPresets/PresetComboFollower.h"
#include "XmlPresets/PresetDialogs.h"
#include "XmlPresets/SynthEditorParts.h"

#include <juce_audio_utils/juce_audio_utils.h>

/** OV-1's window (1100 x 760): the header with the preset row, the pad field,
    the TONE and MOTION & SPACE rows of knobs, the PERFORMANCE row (character,
    octave, volume) and the on-screen keyboard. Presets are the processor's
    presetManager's; the editor lists, steps, saves, deletes and reveals them.
    Message thread only; its dialogs are asynchronous and do nothing once the
    editor is gone. */
class OV1AudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit OV1AudioProcessorEditor (OV1AudioProcessor&);
    ~OV1AudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    using Knob = SynthEditorParts::Knob;

    void rebuildPresetCombo();

    OV1AudioProcessor& audioProcessor;
    ElegantDarkLookAndFeel lookAndFeel;
    PadVisualizer visualizer;
    juce::Label titleLabel, subtitleLabel;
    juce::ComboBox presetBox;
    juce::TextButton prevButton { "<" }, nextButton { ">" }, saveButton { "Save" }, deleteButton { "Delete" }, folderButton { "Folder" };
    juce::ComboBox characterBox;
    juce::Label characterLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> characterAttachment;
    juce::Slider octaveSlider;
    juce::Label octaveLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> octaveAttachment;
    Knob textureKnob, warmthKnob, brightnessKnob, driveKnob, attackKnob, releaseKnob,
         movementKnob, lfoRateKnob, lushnessKnob, delayKnob, spaceKnob, widthKnob, volumeKnob;
    OnScreenKeyboardComponent keyboard;
    PresetDialogs presetDialogs;
    PresetComboFollower presetFollower { presetBox, audioProcessor.presetManager };

private:
    SynthEditorParts::PresetRow presetRow();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OV1AudioProcessorEditor)
};
