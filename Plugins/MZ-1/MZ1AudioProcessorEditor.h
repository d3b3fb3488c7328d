#pragma once

#include "ElegantDarkLookAndFeel.h"
#include "MZ1AudioProcessor.h"
#include "ReverbVisualizer.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** MZ-1's window (1000 x 620): header with title and preset browser, the
    reverb field display, a panel of six large knobs and a strip with the
    character selector and four small knobs. Controls are bound to the
    parameters; presets go through the processor's preset store, whose change
    messages rebuild the list. Message thread only. */
class MZ1AudioProcessorEditor : public juce::AudioProcessorEditor,
                                private juce::ChangeListener
{
public:
    explicit MZ1AudioProcessorEditor (MZ1AudioProcessor&);
    ~MZ1AudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Asks for a name and writes the current parameters as a user preset. */
    void showSavePresetDialog();
    /** Refuses factory presets; asks before deleting a user preset. */
    void showDeletePresetDialog();
    /** Refills the preset box (factory, then user presets) and selects the current one. */
    void rebuildPresetCombo();

    static constexpr int editorWidth = 1000;
    static constexpr int editorHeight = 620;

    struct Knob
    {
        ~Knob() { attachment.reset(); }
        juce::Slider slider;
        juce::Label label;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void configureKnob (Knob&, const juce::String& parameterID, const juce::String& labelText);

    MZ1AudioProcessor& processor;
    ElegantDarkLookAndFeel darkLookAndFeel;
    ReverbVisualizer visualizer;
    juce::Label titleLabel, subtitleLabel;
    juce::ComboBox presetCombo;
    juce::TextButton prevButton { "<" }, nextButton { ">" }, saveButton { "Save" }, deleteButton { "Delete" },
        folderButton { "Folder" };
    juce::ComboBox characterCombo;
    juce::Label characterLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> characterAttachment;
    Knob sizeKnob, decayKnob, dampingKnob, predelayKnob, modulationKnob, mixKnob, diffusionKnob, widthKnob, lowCutKnob,
        highCutKnob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MZ1AudioProcessorEditor)
};
