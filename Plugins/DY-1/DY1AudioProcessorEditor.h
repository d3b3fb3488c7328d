/*
 * Declares the editor component and what it holds: juce controls, two kinds of meter, and the
 * attachment objects that link controls to parameters. An attachment carries changes both ways, so
 * a knob the user turns sets its parameter, and a parameter changed by a preset or the host moves
 * the knob. Preset actions take a plain index or name, apart from the widgets that trigger them.
 * Teardown relies on the order in which the members are declared.
 */
#pragma once

#include "DY1AudioProcessor.h"
#include "ElegantDarkLookAndFeel.h"
#include "GRMeter.h"
#include "LevelMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** DY-1's window (880 x 480, fixed): header with preset navigation, save,
    delete and bypass; seven rotary controls; side-chain, detector and meter
    groups. Controls are bound to the parameters; a 33 ms timer copies the
    processor's published meter values. Message thread only. */
class DY1AudioProcessorEditor : public juce::AudioProcessorEditor,
                                private juce::Timer
{
public:
    explicit DY1AudioProcessorEditor (DY1AudioProcessor&);
    ~DY1AudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void populatePresetBox();
    static void styleRotary (juce::Slider&);
    static void styleCaption (juce::Label&, const juce::String& text);

    /** Loads a list entry and shows it selected. */
    void loadPresetAndShow (int index);
    void showSaveDialog();
    /** What the save dialog does with a confirmed name. */
    void saveAs (const juce::String& typedName);
    void deleteCurrentPreset();

    void timerCallback() override;

    /* Hides the base class's member of the same name, which is only a juce::AudioProcessor&, so
       code here reaches DY-1's own members without a cast. */
    DY1AudioProcessor& processor;

    /* Declared ahead of the controls and so destroyed after them: a LookAndFeel must outlive the
       components it is set on. */
    ElegantDarkLookAndFeel lookAndFeel;

    juce::Label titleLabel, subtitleLabel;
    juce::TextButton bypassButton, prevButton, nextButton, saveButton, deleteButton;
    juce::ComboBox presetBox;

    juce::Slider thresholdSlider, ratioSlider, attackSlider, releaseSlider, kneeSlider, makeupSlider, mixSlider;
    juce::Label thresholdCaption, ratioCaption, attackCaption, releaseCaption, kneeCaption, makeupCaption, mixCaption;

    juce::GroupComponent sidechainGroup;
    juce::Slider scHpfSlider;
    juce::Label scHpfCaption;
    juce::TextButton extInputButton, listenButton;
    juce::Label scStatusLabel;

    juce::GroupComponent detectorGroup;
    juce::ComboBox detectorBox;
    juce::Label modeLabel;
    juce::TextButton stereoLinkButton, autoReleaseButton;

    juce::GroupComponent meterGroup;
    GRMeter grMeter;
    LevelMeter inMeter, outMeter;
    juce::Label inLabel, outLabel, grLabel;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    void showCurrentPreset();
    std::array<juce::Slider*, 7> rotaries();
    std::array<juce::Label*, 7> captions();

    /* Attachments must stay below the controls. Members are destroyed in reverse order, and an
       attachment unregisters itself from its control in its destructor, so the control must still
       exist then. */
    std::unique_ptr<SliderAttachment> thresholdAttachment, ratioAttachment, attackAttachment, releaseAttachment,
                                      kneeAttachment, makeupAttachment, mixAttachment, scHpfAttachment;
    std::unique_ptr<ButtonAttachment> bypassAttachment, extScAttachment, scListenAttachment,
                                      stereoLinkAttachment, autoReleaseAttachment;
    std::unique_ptr<ComboBoxAttachment> detectorAttachment;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DY1AudioProcessorEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DY1AudioProcessorEditor)
};
