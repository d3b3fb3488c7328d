#include "ui/widgets/AudioLevelMeter.h"

AudioLevelMeter::AudioLevelMeter()
{
    // A weak reference made now, so that the audio thread's posted channel
    // changes (which hold a SafePointer) never allocate its shared master.
    juce::Component::SafePointer<AudioLevelMeter> warmUp (this);
}

AudioLevelMeter::~AudioLevelMeter() = default;

void AudioLevelMeter::setNumChannels (int numChannels)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto count = juce::jlimit (0, maxChannels, numChannels);

    for (int channel = channelCount.load(); channel < count; ++channel)
        channels[(size_t) channel].level = minimumLevel;

    channelCount = count;
}

AudioLevelMeter::ChannelData* AudioLevelMeter::getChannel (int channel) noexcept
{
    return juce::isPositiveAndBelow (channel, channelCount.load()) ? &channels[(size_t) channel] : nullptr;
}
