/*
 * Keeps the device's channel counts in atomics and owns the format manager. setupChannels() finds
 * the current device and passes it to setChannelsFrom(), which overwrites all four counts.
 */
#include "project/AudioManager.h"

JUCE_IMPLEMENT_SINGLETON (AudioManager)

namespace
{
    // Only the first 31 channels of an activity mask count.
    int countActiveChannels (const juce::BigInteger& mask)
    {
        int count = 0;

        for (int bit = 0; bit < 31; ++bit)
            if (mask[bit])
                ++count;

        return count;
    }
}

AudioManager::AudioManager()
    : formatManager (std::make_unique<juce::AudioFormatManager>())
{
    formatManager->registerBasicFormats();
}

AudioManager::~AudioManager()
{
    clearSingletonInstance();
    formatManager->clearFormats();
}

bool AudioManager::setupChannels()
{
    auto* manager = getDeviceManager();

    if (manager == nullptr)
        return false;

    auto* device = manager->getCurrentAudioDevice();

    if (device == nullptr)
        return false;

    setChannelsFrom (*device);
    return true;
}

void AudioManager::setChannelsFrom (juce::AudioIODevice& device)
{
    // Totals come from the channel names, active counts from the bit masks: eight named inputs
    // with bits 0 and 1 set give 8 and 2.
    inputChannelCount.store (device.getInputChannelNames().size());
    outputChannelCount.store (device.getOutputChannelNames().size());
    activeInputCount.store (countActiveChannels (device.getActiveInputChannels()));
    activeOutputCount.store (countActiveChannels (device.getActiveOutputChannels()));
}
