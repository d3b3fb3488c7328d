#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class SamplerModule;

/** The controls under a sampler's waveform: load a file into the selected slot,
    record a take (with a seconds counter) and the outcome of the last action.
    Message thread. */
class SamplePropertiesPanel : public juce::Component, private juce::Timer, private juce::AsyncUpdater
{
public:
    explicit SamplePropertiesPanel (SamplerModule* module);
    ~SamplePropertiesPanel() override;

    /** Enters the recording state and starts the module's recording; does nothing
        while recording. */
    void startRecording();

    /** Leaves the recording state and stops the module's recording, showing its
        outcome; does nothing while not recording. */
    void stopRecording();

    bool isRecording() const noexcept { return recording; }
    int getSeconds() const noexcept { return seconds; }
    juce::String getStatusText() const { return status.getText(); }
    void showStatus (const juce::String& text);

    /** Called with the file the user picked with "Load...". */
    std::function<void (const juce::File&)> onFileChosen;

    void resized() override;

private:
    void timerCallback() override;
    void handleAsyncUpdate() override { updateControls(); }
    void updateControls();
    void chooseFile();

    SamplerModule* module;
    bool recording = false;
    int seconds = 0;
    juce::TextButton loadButton { "Load..." };
    juce::TextButton recordButton { "Record" };
    juce::Label status;
    std::unique_ptr<juce::FileChooser> chooser;
};
