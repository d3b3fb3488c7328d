#pragma once

#include "ui/main/DeviceStateFile.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

/** The main window's audio device settings: the saved state is applied
    1.5 s after start-up, and the settings window, when it closes (however),
    restarts the device, saves the state to config.xml and tells the owner.
    Delayed calls hold this object weakly, so they do nothing once the main
    window has gone. Message thread. */
class AudioDeviceSettings
{
public:
    /** afterRestart runs after every restart of the device (the owner
        recounts channels and refreshes MIDI inputs); sampleRateChanged gets
        the rate of the setup when the settings window closes. */
    AudioDeviceSettings (juce::AudioDeviceManager& deviceManager, DeviceStateFile file,
                         std::function<void()> afterRestart, std::function<void (double)> sampleRateChanged);
    ~AudioDeviceSettings();

    /** Schedules the restore of the saved state after delayMs; false (and
        nothing scheduled) without a readable saved state. */
    bool scheduleRestore (int delayMs);
    bool isRestorePending() const noexcept { return restorePending; }

    /** Applies a saved state (XML text); a device that cannot be opened falls
        back to the default device. */
    void restore (const juce::String& stateXml);

    /** What the settings window's close does. */
    void applyClosedSettings();

    /** Opens "Audio Settings" (asynchronous, modal) with this look-and-feel
        (may be null); returns the window. */
    juce::DialogWindow* openWindow (juce::LookAndFeel* lookAndFeel);

    const DeviceStateFile& getFile() const noexcept { return file; }

private:
    juce::AudioDeviceManager& deviceManager;
    DeviceStateFile file;
    std::function<void()> afterRestart;
    std::function<void (double)> sampleRateChanged;
    bool restorePending = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioDeviceSettings)
    JUCE_DECLARE_NON_COPYABLE (AudioDeviceSettings)
};
