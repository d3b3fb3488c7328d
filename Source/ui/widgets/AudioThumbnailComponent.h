#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

/** A waveform view of an in-memory buffer. setSampleBuffer copies the buffer's
    levels into the view's thumbnail, so the buffer need not outlive the call.
    Message thread. */
class AudioThumbnailComponent : public juce::Component, private juce::AsyncUpdater
{
public:
    AudioThumbnailComponent (int samplesPerThumbnailPoint, float sampleRate);
    ~AudioThumbnailComponent() override;

    /** Shows buffer (null: nothing) over its full length; repaints asynchronously. */
    void setSampleBuffer (const juce::AudioBuffer<float>* buffer);

    /** Frames shown (0 when empty). */
    juce::int64 getNumFramesShown() const noexcept { return framesShown; }

    void paint (juce::Graphics& g) override;

private:
    void handleAsyncUpdate() override { repaint(); }

    float sampleRate;
    juce::int64 framesShown = 0;
    juce::AudioThumbnailCache cache { 4 };
    std::unique_ptr<juce::AudioThumbnail> thumbnail;
};
