#pragma once

#include "ElegantDarkLookAndFeel.h"
#include "PitchVisualizer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

class TN1AudioProcessor;

/** TN-1's fixed 1040 x 660 window: title and preset browser, the pitch
    display, ten quick interval buttons, six large knobs and a strip with the
    character choice and four small knobs. Every control works on the
    processor's parameters and preset manager; the editor keeps no state of
    its own, and a dialog that closes after the editor did does nothing.
    Message thread only. */
class TN1AudioProcessorEditor : public juce::AudioProcessorEditor, private juce::ChangeListener
{
public:
    explicit TN1AudioProcessorEditor (TN1AudioProcessor&);
    ~TN1AudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    struct Knob
    {
        ~Knob() { attachment.reset(); }

        juce::Slider slider;
        juce::Label label;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

    struct QuickButton
    {
        juce::TextButton button;
        int semitones = 0;
    };

    /** Refills the preset list: "FACTORY" then "USER" sections, the current preset selected. */
    void rebuildPresetCombo();

    /** What the Save dialog does with the entered name. */
    void saveEnteredName (const juce::String& enteredName);

    /** The Delete button: a warning for factory presets, else a question naming the preset. */
    void showDeletePresetDialog();

    /** Shows a message or question box asynchronously and hands the pressed
        button's result to the callback, if any. Plug-ins run no modal loop;
        tests replace it to answer. */
    std::function<void (const juce::MessageBoxOptions&, std::function<void (int)>)> showMessageBox =
        [] (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
        {
            juce::AlertWindow::showAsync (options, std::move (onResult));
        };

    /** Opens a folder in the desktop's file manager; tests replace it. */
    std::function<void (const juce::File&)> revealFolder;

    TN1AudioProcessor& processor;

private:
    ElegantDarkLookAndFeel darkLookAndFeel;

public:
    PitchVisualizer visualizer;
    juce::Label titleLabel, subtitleLabel;
    juce::ComboBox presetCombo;
    juce::TextButton prevButton { "<" }, nextButton { ">" }, saveButton { "Save" }, deleteButton { "Delete" }, folderButton { "Folder" };
    std::vector<std::unique_ptr<QuickButton>> quickButtons;
    juce::ComboBox characterCombo;
    juce::Label characterLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> characterAttachment;
    Knob pitchKnob, fineKnob, formantKnob, widthKnob, feedbackKnob, mixKnob, lowCutKnob, highCutKnob, qualityKnob, driveKnob;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void configureKnob (Knob&, const juce::String& parameterID, const juce::String& labelText);
    void addQuickButtons();
    void showSavePresetDialog();
    void setPitch (int semitones);

    JUCE_DECLARE_WEAK_REFERENCEABLE (TN1AudioProcessorEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TN1AudioProcessorEditor)
};
