#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class AudioThumbnailComponent;
class SamplerModule;

/** The controls of a sampler's selected slot: load a file, record a take
    (with a blinking lamp and a seconds counter), the start and end points, the
    loop switch and the pitch. The layout is fixed (600 x 400). Message thread;
    the module may call startRecording/stopRecording, which then do nothing
    when the panel itself started the change. */
class SamplePropertiesPanel : public juce::Component,
                              private juce::Timer,
                              private juce::Button::Listener,
                              private juce::Slider::Listener
{
public:
    explicit SamplePropertiesPanel (SamplerModule* module);
    ~SamplePropertiesPanel() override;

    /** Hands over the module and the editor's waveform view, whose start and
        end markers the panel moves. */
    void setModule (SamplerModule* module, AudioThumbnailComponent* waveformView);

    /** Posts one refresh of the loop switch, the markers, the slider ranges
        and the slider values from the selected slot. */
    void updateValues();

    /** Enters the recording state and starts the module's recording; does
        nothing while recording. */
    void startRecording();

    /** Leaves the recording state and stops the module's recording; does
        nothing while not recording. */
    void stopRecording();

    /** Shows the recording time as minutes and two-digit seconds. */
    void updateRecordingTime();

    /** Loads file into the selected slot as the load button does after the
        chooser; a file the sampler cannot read is reported (log and box) and
        leaves the slot as it was. */
    juce::Result loadChosenFile (const juce::File& file);

    bool isRecording() const noexcept { return recording; }
    int getRecordingTime() const noexcept { return recordingTime; }

    /** Asks for the file to load; set by tests. Without it a chooser opens. */
    std::function<juce::File()> chooseFile;

    void paint (juce::Graphics& g) override;
    void resized() override {}

    static juce::String formatRecordingTime (int seconds);

private:
    void timerCallback() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void applyValues();
    juce::File askForFile();
    void showSelectedBuffer();

    SamplerModule* module;
    AudioThumbnailComponent* waveform = nullptr;
    bool recording = false;
    int recordingTime = 0;

    juce::TextButton loadButton;
    juce::Slider startSlider;
    juce::Label startLabel;
    juce::Label endLabel;
    juce::Slider endSlider;
    juce::ToggleButton loopButton;
    juce::Slider pitchSlider;
    juce::Label pitchLabel;
    juce::TextButton recordButton;
    juce::ImageButton recordingLamp;
    juce::Label timeLabel;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SamplePropertiesPanel)
};
