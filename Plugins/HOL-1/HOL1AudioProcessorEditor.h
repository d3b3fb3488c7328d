#pragma once

#include "ConvolutionVisualizer.h"
#include "ElegantDarkLookAndFeel.h"
#include "HOL1AudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** HOL-1's window (1040 x 680): a header with the preset row, a bar for
    choosing, importing and deleting impulse responses, the convolution field
    and two rows of knobs. Controls are bound to the parameters; presets go
    through the processor's preset store, whose change messages rebuild both
    lists; each rendered IR reaches the display through a posted message.
    Message thread only. */
class HOL1AudioProcessorEditor : public juce::AudioProcessorEditor,
                                 private juce::ChangeListener
{
public:
    explicit HOL1AudioProcessorEditor (HOL1AudioProcessor&);
    ~HOL1AudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void rebuildPresetCombo();
    void rebuildIRCombo();
    void showSavePresetDialog();
    void showDeletePresetDialog();
    /** "Load IR...": an asynchronous file chooser, then importIR with its answer. */
    void loadCustomIRFromDisk();
    /** Copies the file into the user IR folder (through a temporary file) and selects it. */
    bool importIR (const juce::File& chosen);
    /** "Delete IR": refuses factory IRs, asks before deleting the selected user IR. */
    void deleteSelectedUserIR();
    /** Deletes the user IR of that name (the first whose file exists) and selects the first entry. */
    void deleteUserIR (const juce::String& name);

    static constexpr int editorWidth = 1040;
    static constexpr int editorHeight = 680;

    struct Knob
    {
        ~Knob() { attachment.reset(); }
        juce::Slider slider;
        juce::Label label;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

    ConvolutionVisualizer& getVisualizer() noexcept { return visualizer; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void configureKnob (Knob&, const juce::String& parameterID, const juce::String& labelText);

    HOL1AudioProcessor& processor;
    ElegantDarkLookAndFeel lookAndFeel;
    ConvolutionVisualizer visualizer;
    juce::Label titleLabel, subtitleLabel;
    juce::ComboBox presetCombo;
    juce::TextButton prevPresetButton { "<" }, nextPresetButton { ">" }, savePresetButton { "Save" },
        deletePresetButton { "Delete" }, presetFolderButton { "Folder" };
    juce::Label irLabel;
    juce::ComboBox irCombo;
    juce::TextButton loadIRButton { "Load IR..." }, deleteIRButton { "Delete IR" }, irFolderButton { "IR Folder" };
    Knob sizeKnob, decayKnob, predelayKnob, modulationKnob, mixKnob, lowcutKnob, highcutKnob, widthKnob, outputKnob;
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HOL1AudioProcessorEditor)
};
