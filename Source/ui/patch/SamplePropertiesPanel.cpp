#include "ui/patch/SamplePropertiesPanel.h"

#include "modules/sound/SamplerModule.h"

SamplePropertiesPanel::SamplePropertiesPanel (SamplerModule* owner)
    : module (owner)
{
    addAndMakeVisible (loadButton);
    addAndMakeVisible (recordButton);
    addAndMakeVisible (status);

    loadButton.onClick = [this] { chooseFile(); };
    recordButton.onClick = [this] {
        if (recording)
            stopRecording();
        else
            startRecording();
    };

    updateControls();
}

SamplePropertiesPanel::~SamplePropertiesPanel()
{
    stopTimer();
    cancelPendingUpdate();
}

void SamplePropertiesPanel::startRecording()
{
    if (recording)
        return;

    seconds = 0;
    recording = true;
    triggerAsyncUpdate();

    if (module != nullptr)
        module->startRecording();

    startTimer (1000);
}

void SamplePropertiesPanel::stopRecording()
{
    if (! recording)
        return;

    recording = false;
    triggerAsyncUpdate();

    if (module != nullptr)
    {
        module->stopRecording();
        const auto result = module->getLastRecordingResult();
        showStatus (result.wasOk() ? juce::String() : result.getErrorMessage());
    }

    stopTimer();
}

void SamplePropertiesPanel::showStatus (const juce::String& text)
{
    status.setText (text, juce::dontSendNotification);
}

void SamplePropertiesPanel::timerCallback()
{
    ++seconds;
    updateControls();
}

void SamplePropertiesPanel::updateControls()
{
    recordButton.setButtonText (recording ? "Stop" : "Record");
    loadButton.setEnabled (! recording);

    if (recording)
        showStatus (juce::String (seconds) + " s");
}

void SamplePropertiesPanel::chooseFile()
{
    chooser = std::make_unique<juce::FileChooser> ("Load sample", juce::File(), "*.wav;*.aif;*.aiff;*.flac;*.ogg");
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this] (const juce::FileChooser& fc) {
                              const auto file = fc.getResult();
                              if (file.existsAsFile() && onFileChosen)
                                  onFileChosen (file);
                          });
}

void SamplePropertiesPanel::resized()
{
    auto area = getLocalBounds().reduced (4);
    auto row = area.removeFromTop (28);
    loadButton.setBounds (row.removeFromLeft (100));
    row.removeFromLeft (8);
    recordButton.setBounds (row.removeFromLeft (100));
    area.removeFromTop (4);
    status.setBounds (area.removeFromTop (24));
}
