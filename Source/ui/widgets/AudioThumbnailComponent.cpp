/*
 * Reduces a buffer to thumbnail levels and draws them across the full width, with a line at the
 * current position. The setters only change state and trigger an asynchronous update, which leads
 * to the repaint.
 */
#include "ui/widgets/AudioThumbnailComponent.h"

#include "project/AudioManager.h"

// cache is declared before thumbnail, so it already exists when thumbnail is given a reference to
// it.
AudioThumbnailComponent::AudioThumbnailComponent (int blockSize, float rate)
    : sampleRate (rate),
      bufferSize (blockSize),
      thumbnail (std::make_unique<juce::AudioThumbnail> (16, *AudioManager::getInstance()->getFormatManager(), cache))
{
    setSize (600, 200);
}

AudioThumbnailComponent::~AudioThumbnailComponent()
{
    cancelPendingUpdate();
    thumbnail = nullptr;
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

void AudioThumbnailComponent::setStartPosition (int sample) noexcept
{
    startPosition.store (sample);
    triggerAsyncUpdate();
}

void AudioThumbnailComponent::setEndPosition (int sample) noexcept
{
    endPosition.store (sample);
    triggerAsyncUpdate();
}

void AudioThumbnailComponent::setCurrentPosition (int sample) noexcept
{
    currentPosition.store (sample);
    triggerAsyncUpdate();
}

int AudioThumbnailComponent::getPositionLineX (int width) const noexcept
{
    if (framesShown <= 0)
        return -1;

    // At width 400, sample 1024 of 4096 lands on x = 100; fractions are cut off. The check above
    // rules out a division by zero.
    return (int) ((float) currentPosition.load() * ((float) width / (float) framesShown));
}

void AudioThumbnailComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    g.fillAll (juce::Colours::black);

    if (framesShown > 0 && sampleRate > 0.0f)
    {
        g.setColour (juce::Colours::orange);
        // The thumbnail measures in seconds, so the frame count is divided by the same rate that
        // reset() was given.
        thumbnail->drawChannels (g, getLocalBounds(), 0.0, (double) ((float) framesShown / sampleRate), 1.0f);

        g.setColour (juce::Colours::white);
        g.drawVerticalLine (getPositionLineX (w), 0.0f, (float) h);
    }

    g.setColour (juce::Colours::orange);
    g.drawRect (getLocalBounds(), 1);
}
