#pragma once

#include "DelayVisualizer.h"
#include "EK1AudioProcessor.h"
#include "EK1LabeledKnob.h"
#include "ElegantDarkLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** EK-1's window (940 x 580): header with the preset row, the delay display,
    the "MAIN" section with link, sync, the two divisions and seven knobs, and
    the "CHARACTER" section with seven more. Controls are bound to the
    parameters; the preset row works through the processor's preset manager,
    whose listener the editor is. Message thread only. */
class EK1AudioProcessorEditor : public juce::AudioProcessorEditor,
                                public PresetManager::Listener
{
public:
    using LabeledKnob = EK1LabeledKnob;

    explicit EK1AudioProcessorEditor (EK1AudioProcessor&);
    ~EK1AudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void presetListChanged() override;
    void currentPresetChanged (const juce::String& name) override;

    /** Asks for a name and saves the preset under it (asynchronous dialog). */
    void showSaveAsDialog();
    /** Asks before deleting the current preset (asynchronous dialog). */
    void confirmAndDelete();

    static constexpr int editorWidth = 940;
    static constexpr int editorHeight = 580;

private:
    EK1AudioProcessor& audioProcessor;
    ElegantDarkLookAndFeel lookAndFeel;

    juce::Label titleLabel, subtitleLabel;
    juce::ComboBox presetCombo;
    juce::TextButton prevButton { "<" }, nextButton { ">" }, saveButton { "Save" }, saveAsButton { "Save As" },
        deleteButton { "Delete" };
    std::unique_ptr<DelayVisualizer> visualizer;

    LabeledKnob inputKnob { "INPUT" }, timeLKnob { "TIME L" }, timeRKnob { "TIME R" }, feedbackKnob { "FEEDBACK" },
        crossfeedKnob { "CROSSFEED" }, mixKnob { "MIX" }, outputKnob { "OUTPUT" }, lowCutKnob { "LOW CUT" },
        highCutKnob { "HIGH CUT" }, driveKnob { "DRIVE" }, modRateKnob { "MOD RATE" }, modDepthKnob { "MOD DEPTH" },
        widthKnob { "WIDTH" }, duckingKnob { "DUCKING" };

    juce::ToggleButton linkToggle { "Link" }, syncToggle { "Sync" };
    juce::ComboBox divisionLCombo, divisionRCombo;
    juce::Label divisionLLabel { {}, "Div L" }, divisionRLabel { {}, "Div R" };

    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> linkAttachment, syncAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> divisionLAttachment, divisionRAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EK1AudioProcessorEditor)
};
