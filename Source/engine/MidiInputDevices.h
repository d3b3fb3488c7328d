#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** The MIDI input devices as the live MIDI routing sees them: the present
    devices, whether each is enabled, and the callback registration. The
    application uses the audio device manager (ALSA sequencer inputs); tests
    put a list of their own behind it where no sequencer exists. Message
    thread. */
class MidiInputDevices
{
public:
    virtual ~MidiInputDevices() = default;

    virtual juce::Array<juce::MidiDeviceInfo> getAvailableDevices() = 0;
    virtual bool isEnabled (const juce::String& identifier) = 0;
    virtual void setEnabled (const juce::String& identifier, bool enabled) = 0;
    virtual void addCallback (const juce::String& identifier, juce::MidiInputCallback* callback) = 0;
    virtual void removeCallback (const juce::String& identifier, juce::MidiInputCallback* callback) = 0;
};
