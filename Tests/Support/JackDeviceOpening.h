#pragma once

#include "engine/AudioDeviceOpener.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace wirebank::test
{
/** Opens JUCE's JACK device on the test's private server as the application
    does, trying a few times. With many test servers starting and stopping at
    once, libjack now and then fails to open a client on a running server
    ("Cannot open JuceJackDummy client"); a moment later the same open
    succeeds. Returns the device type opened, empty when every try failed. */
inline juce::String openJackDevice (juce::AudioDeviceManager& deviceManager, int numInputChannels, int numOutputChannels)
{
    constexpr int tries = 5;

    for (int attempt = 1;; ++attempt)
    {
        const auto type = AudioDeviceOpener::open (deviceManager, numInputChannels, numOutputChannels);

        if (type == "JACK" || attempt == tries)
            return type;

        deviceManager.closeAudioDevice();
        juce::Thread::sleep (200 * attempt);
    }
}
} // namespace wirebank::test
