#pragma once

#include "app/GeneralSettingsPanel.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

/** The settings window's content: "Audio Device" (JUCE's device selector on
    the main window's device manager) and "General" (the application
    settings) below a header that names the open device and its rate, with
    "Done" to close. Message thread only. */
class AudioSettingsDialog : public juce::Component,
                            public juce::ChangeListener,
                            public juce::Button::Listener
{
public:
    explicit AudioSettingsDialog (juce::AudioDeviceManager& deviceManager);
    ~AudioSettingsDialog() override;

    /** "<device> · 44.1 kHz" for an open device, else "No device". */
    static juce::String statusText (juce::AudioDeviceManager& deviceManager);

    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;

    juce::TabbedComponent& getTabs() noexcept { return *tabs; }
    juce::TextButton& getDoneButton() noexcept { return *doneButton; }
    GeneralSettingsPanel& getGeneralPanel() noexcept { return *generalPanel; }

private:
    juce::AudioDeviceManager& deviceManager;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> deviceSelector;
    std::unique_ptr<GeneralSettingsPanel> generalPanel;
    std::unique_ptr<juce::TabbedComponent> tabs;
    std::unique_ptr<juce::TextButton> doneButton;
    juce::Rectangle<int> headerBounds, contentBounds, footerBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSettingsDialog)
};
