#pragma once

#include "ElegantDarkLookAndFeel.h"
#include "FilterVisualizer.h"
#include "PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class SW1AudioProcessor;

/** SW-1's fixed 880 x 560 window: title and preset row, the response
    display, and the Filter, LFO, Envelope and Output panels. It owns the
    preset manager and its dialogs; a dialog that closes after the editor
    did does nothing. Message thread only. */
class SW1AudioProcessorEditor : public juce::AudioProcessorEditor, private PresetManager::Listener
{
public:
    explicit SW1AudioProcessorEditor (SW1AudioProcessor&);
    ~SW1AudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    class LabeledKnob : public juce::Component
    {
    public:
        explicit LabeledKnob (const juce::String& caption);
        void resized() override;

        juce::Slider slider;
        juce::Label label;
    };

    class Section : public juce::Component
    {
    public:
        explicit Section (const juce::String& captionText) : caption (captionText) {}
        void paint (juce::Graphics&) override;

        const juce::String caption;
    };

    void rebuildPresetCombo();
    void onSaveAsClicked();
    void onSaveClicked();
    void onDeleteClicked();
    void selectPrevious();
    void selectNext();

    /** What the Save As dialog does with the entered name. */
    void saveEnteredName (const juce::String& enteredName);

    /** Shows a message or question box asynchronously and hands the pressed
        button's result (1 for the first of two) to the callback, if any.
        Plug-ins run no modal loop; tests replace it to answer. */
    std::function<void (const juce::MessageBoxOptions&, std::function<void (int)>)> showMessageBox =
        [] (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
        {
            juce::AlertWindow::showAsync (options, std::move (onResult));
        };

    PresetManager& getPresetManager() noexcept { return presetManager; }

    // Children, reachable for the editor's tests.
    juce::Label titleLabel, subtitleLabel;
    juce::ComboBox presetCombo;
    juce::TextButton prevButton { "<" }, nextButton { ">" }, saveAsButton { "Save As" }, saveButton { "Save" },
                     deleteButton { "Delete" }, initButton { "Init" };

private:
    void presetListChanged() override { rebuildPresetCombo(); }
    void currentPresetChanged (const juce::String&) override;
    void saveWithResult (const juce::String& name, bool overwrite);
    void showSaveFailed();

    SW1AudioProcessor& processor;
    ElegantDarkLookAndFeel darkLookAndFeel;
    PresetManager presetManager;

public:
    FilterVisualizer visualizer;
    Section filterSection { "Filter" }, lfoSection { "LFO" }, envSection { "Envelope" }, outputSection { "Output" };
    LabeledKnob cutoffKnob { "Cutoff" }, resonanceKnob { "Resonance" }, driveKnob { "Drive" };
    juce::ComboBox filterTypeBox, slopeBox;
    LabeledKnob rateKnob { "Rate" }, depthKnob { "Depth" };
    juce::ComboBox lfoShapeBox;
    LabeledKnob envAmountKnob { "Amount" }, envAttackKnob { "Attack" }, envReleaseKnob { "Release" };
    LabeledKnob mixKnob { "Mix" }, outputKnob { "Output" };

private:
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboAttachments;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SW1AudioProcessorEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SW1AudioProcessorEditor)
};
