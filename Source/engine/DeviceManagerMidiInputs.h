/*
 * Passes MIDI input requests straight to JUCE: the device list comes from the system, while
 * enabling and callbacks go through the audio device manager.
 */
#pragma once

#include "engine/MidiInputDevices.h"

/** The MIDI inputs of an audio device manager and the system's device list
    (JUCE's ALSA sequencer backend). Message thread. */
class DeviceManagerMidiInputs : public MidiInputDevices
{
public:
    explicit DeviceManagerMidiInputs (juce::AudioDeviceManager& manager) : deviceManager (manager) {}

    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override { return juce::MidiInput::getAvailableDevices(); }
    bool isEnabled (const juce::String& id) override { return deviceManager.isMidiInputDeviceEnabled (id); }
    void setEnabled (const juce::String& id, bool enabled) override { deviceManager.setMidiInputDeviceEnabled (id, enabled); }
    /* JUCE takes a callback for a named device only while that device is enabled, so setEnabled
       comes first. */
    void addCallback (const juce::String& id, juce::MidiInputCallback* callback) override
    {
        deviceManager.addMidiInputDeviceCallback (id, callback);
    }
    void removeCallback (const juce::String& id, juce::MidiInputCallback* callback) override
    {
        deviceManager.removeMidiInputDeviceCallback (id, callback);
    }

private:
    /* Held by reference, so the manager must outlive this object. */
    juce::AudioDeviceManager& deviceManager;
};
