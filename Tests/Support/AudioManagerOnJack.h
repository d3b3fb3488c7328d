#pragma once

#include "Support/JackDeviceOpening.h"
#include "Support/JackServer.h"

#include "project/AudioManager.h"

#include <gtest/gtest.h>

namespace wirebank::test
{
/** A JACK server of the test's own and a device on it, which the AudioManager
    singleton uses for this object's lifetime (its device manager before is
    given back at the end). The device's ports name what the patch editor
    names after device channels ("capture_1", "playback_1"); it has
    capturePorts inputs. */
class AudioManagerOnJack
{
public:
    explicit AudioManagerOnJack (int capturePorts = 2) : server (44100, 512, capturePorts)
    {
        audioManager->setDeviceManager (&deviceManager);
    }

    ~AudioManagerOnJack()
    {
        deviceManager.closeAudioDevice();
        audioManager->setDeviceManager (previous);
    }

    /** Opens the device with these channel counts; a fatal test failure when it cannot. */
    void open (int numInputChannels, int numOutputChannels)
    {
        ASSERT_TRUE (server.isRunning()) << server.getLog();
        ASSERT_EQ (openJackDevice (deviceManager, numInputChannels, numOutputChannels), "JACK");
        ASSERT_TRUE (audioManager->setupChannels());
    }

private:
    ScopedJackServer server;
    juce::AudioDeviceManager deviceManager;
    AudioManager* audioManager = AudioManager::getInstance();
    juce::AudioDeviceManager* previous = audioManager->getDeviceManager();

    JUCE_DECLARE_NON_COPYABLE (AudioManagerOnJack)
};
} // namespace wirebank::test
