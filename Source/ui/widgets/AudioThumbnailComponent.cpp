#include "ui/widgets/AudioThumbnailComponent.h"

#include "project/AudioManager.h"

AudioThumbnailComponent::AudioThumbnailComponent (int samplesPerThumbnailPoint, float rate)
    : sampleRate (rate),
      thumbnail (std::make_unique<juce::AudioThumbnail> (juce::jmax (1, samplesPerThumbnailPoint),
                                                         *AudioManager::getInstance()->getFormatManager(), cache))
{
}

AudioThumbnailComponent::~AudioThumbnailComponent()
{
    cancelPendingUpdate();
}

void AudioThumbnailComponent::setSampleBuffer (const juce::AudioBuffer<float>* buffer)
{
    thumbnail->reset (2, sampleRate, 0);
    framesShown = 0;

    if (buffer != nullptr && buffer->getNumSamples() > 0 && buffer->getNumChannels() > 0)
    {
        thumbnail->addBlock (0, *buffer, 0, buffer->getNumSamples());
        framesShown = buffer->getNumSamples();
    }

    triggerAsyncUpdate();
}

void AudioThumbnailComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    if (framesShown > 0 && sampleRate > 0.0f)
    {
        g.setColour (juce::Colours::orange);
        thumbnail->drawChannels (g, getLocalBounds(), 0.0, (double) framesShown / sampleRate, 1.0f);
    }
}
