/*
 * Brings an audio device back to its saved state and saves it again after the user has changed it.
 * At start-up scheduleRestore() reads the file and later passes the text to restore();
 * openWindow() shows the settings and arranges for applyClosedSettings() to run on close. Both
 * paths restart the device and then call afterRestart, so the owner sees the device that is really
 * running.
 */
#include "ui/main/AudioDeviceSettings.h"

#include "app/AudioSettingsDialog.h"
#include "project/XmlWellFormedness.h"

AudioDeviceSettings::AudioDeviceSettings (juce::AudioDeviceManager& manager, DeviceStateFile stateFile,
                                          std::function<void()> onRestart, std::function<void (double)> onSampleRate)
    : deviceManager (manager), file (std::move (stateFile)), afterRestart (std::move (onRestart)),
      sampleRateChanged (std::move (onSampleRate))
{
}

AudioDeviceSettings::~AudioDeviceSettings() = default;

bool AudioDeviceSettings::scheduleRestore (int delayMs)
{
    const auto saved = file.read();

    if (! saved.has_value())
        return false;

    // Set only once a state was read, and cleared as soon as restore() starts, even if the XML
    // then proves unreadable.
    restorePending = true;
    juce::Timer::callAfterDelay (delayMs, [weakThis = juce::WeakReference<AudioDeviceSettings> (this), text = *saved]
    {
        if (weakThis != nullptr)
            weakThis->restore (text);
    });
    return true;
}

void AudioDeviceSettings::restore (const juce::String& stateXml)
{
    restorePending = false;
    const auto state = wirebank::readXml (stateXml);

    if (state.result.failed())
        return;

    // Asks for up to two inputs and two outputs; the last argument allows the default device as a
    // fallback. An error is only logged, and the restart below still happens.
    if (const auto error = deviceManager.initialise (2, 2, state.xml.get(), true); error.isNotEmpty())
        juce::Logger::writeToLog ("Saved audio device state not applied: " + error);

    deviceManager.restartLastAudioDevice();

    if (afterRestart)
        afterRestart();
}

void AudioDeviceSettings::applyClosedSettings()
{
    // Read before the restart, so sampleRateChanged later gets the rate that was set when the
    // window closed.
    const auto setup = deviceManager.getAudioDeviceSetup();
    deviceManager.restartLastAudioDevice();

    if (afterRestart)
        afterRestart();

    // Nothing to save when no device settings were chosen or restored in this run.
    if (const auto state = deviceManager.createStateXml())
        file.write (*state);

    if (sampleRateChanged && setup.sampleRate > 0.0)
        sampleRateChanged (setup.sampleRate);
}

juce::DialogWindow* AudioDeviceSettings::openWindow (juce::LookAndFeel* lookAndFeel)
{
    auto dialog = std::make_unique<AudioSettingsDialog> (deviceManager);

    if (lookAndFeel != nullptr)
        dialog->setLookAndFeel (lookAndFeel);

    dialog->setSize (720, 620);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Audio Settings";
    options.dialogBackgroundColour = juce::Colour (0xff1b1b25);
    options.content.setOwned (dialog.release());
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = true;
    options.useBottomRightCornerResizer = true;

    auto* window = options.launchAsync();

    // The modal callback runs however the window is dismissed, and its result code is ignored.
    if (window != nullptr)
        juce::ModalComponentManager::getInstance()->attachCallback (window, juce::ModalCallbackFunction::create (
            [weakThis = juce::WeakReference<AudioDeviceSettings> (this)] (int)
            {
                if (weakThis != nullptr)
                    weakThis->applyClosedSettings();
            }));

    return window;
}
