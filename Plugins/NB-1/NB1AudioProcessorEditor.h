#pragma once

#include "ElegantDarkLookAndFeel.h"
#include "Keyboard/OnScreenKeyboardComponent.h"
#include "GrainVisualizer.h"
#include "NB1AudioProcessor.h"
#include "XmlPresets/PresetComboFollower.h"
#include "XmlPresets/PresetDialogs.h"
#include "XmlPresets/SynthEditorParts.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>

/** NB-1's window (1180 x 930): the header with the preset row, the grain
    display, three panels of six knobs (GRAIN, MOTION & CHARACTER, SPACE &
    OUTPUT), the source and octave selectors and the on-screen keyboard.
    Presets are the processor's presetManager's; the editor lists, steps,
    saves, deletes and reveals them. Message thread only; its dialogs are
    asynchronous and do nothing once the editor is gone. */
class NB1AudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit NB1AudioProcessorEditor (NB1AudioProcessor&);
    ~NB1AudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    using Knob = SynthEditorParts::Knob;

    /** Parameter ID and caption of each knob, in member order: six per panel. */
    struct KnobSpec { const char* parameterId; const char* caption; };
    static constexpr int numKnobs = 18;
    static const std::array<KnobSpec, numKnobs> knobSpecs;

    static constexpr int editorWidth = 1180, editorHeight = 930;

    /** Refills the preset selector (FACTORY, then USER) and shows the current preset. */
    void rebuildPresetCombo();

    NB1AudioProcessor& audioProcessor;
    ElegantDarkLookAndFeel lookAndFeel;
    GrainVisualizer visualizer;
    juce::Label titleLabel, subtitleLabel;
    juce::ComboBox presetCombo;
    juce::TextButton prevButton { "<" }, nextButton { ">" }, saveButton { "Save" }, deleteButton { "Delete" }, folderButton { "Folder" };
    juce::ComboBox sourceCombo;
    juce::Label sourceLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> sourceAttachment;
    juce::Slider octaveSlider;
    juce::Label octaveLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> octaveAttachment;
    std::array<Knob, numKnobs> knobs;
    OnScreenKeyboardComponent keyboard;
    PresetDialogs presetDialogs;
    PresetComboFollower presetFollower { presetCombo, audioProcessor.presetManager };

private:
    SynthEditorParts::PresetRow presetRow();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NB1AudioProcessorEditor)
};
