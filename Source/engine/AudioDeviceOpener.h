#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** Opens the application's audio device: JACK when a JACK server answers,
    otherwise ALSA. Nothing is restored from earlier sessions yet. Message
    thread. */
class AudioDeviceOpener
{
public:
    /** How often open() tries before it gives up, and the pause before the
        second try (each later pause is one such pause longer). */
    static constexpr int defaultTries = 5;
    static constexpr int defaultFirstPauseMs = 200;

    /** Chooses the device type and opens its default device with the given
        channel counts, trying again after a pause when no device opened:
        libjack refuses a client for a moment while another process opens one
        of the same name, and a moment later the same open succeeds. Returns
        the name of the type whose device opened, or an empty string when every
        try failed (the device manager then has no current device). */
    static juce::String open (juce::AudioDeviceManager& deviceManager, int numInputChannels, int numOutputChannels,
                              int tries = defaultTries, int firstPauseMs = defaultFirstPauseMs);

    /** The type to use: "JACK" when its scan finds a server with ports,
        "ALSA" when ALSA lists a device, empty when neither does. */
    static juce::String chooseDeviceType (juce::AudioDeviceManager& deviceManager);

    /** True while the device manager has a current device and it is open. */
    static bool hasOpenDevice (juce::AudioDeviceManager& deviceManager);
};
