#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The application's top-level window: opens the audio device, shows the
    MainComponent, takes its background from the project's look-and-feel and
    makes that look-and-feel the default one, which draws the title bar.
    It fills the main display's user area and appears once the message loop
    runs. Message thread only. */
class MainWindow final : public juce::DocumentWindow
{
public:
    explicit MainWindow (const juce::String& title);
    ~MainWindow() override;

    void closeButtonPressed() override;

    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }

private:
    // Declared before the content is made and destroyed after it, because
    // the MainComponent plays through it.
    juce::AudioDeviceManager deviceManager;
};
