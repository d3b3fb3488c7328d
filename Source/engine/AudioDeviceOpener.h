#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** Opens the application's audio device: JACK when a JACK server answers,
    otherwise ALSA. Nothing is restored from earlier sessions yet. Message
    thread. */
class AudioDeviceOpener
{
public:
    /** Chooses the device type and opens its default device with the given
        channel counts. Returns the name of the type whose device opened, or
        an empty string when no device could be opened (the device manager
        then has no current device). */
    static juce::String open (juce::AudioDeviceManager& deviceManager, int numInputChannels, int numOutputChannels);

    /** The type to use: "JACK" when its scan finds a server with ports,
        "ALSA" when ALSA lists a device, empty when neither does. */
    static juce::String chooseDeviceType (juce::AudioDeviceManager& deviceManager);
};
