#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <memory>

/** A waveform view of an in-memory buffer with a play-position line.
    setSampleBuffer copies the buffer's levels into the view's thumbnail, so
    the buffer need not outlive the call (message thread). The position
    setters may be called from any thread, the audio thread included: they
    store one atomic int and ask for one repaint, and repaints asked for
    before the last one was drawn are coalesced. */
class AudioThumbnailComponent : public juce::Component, private juce::AsyncUpdater
{
public:
    AudioThumbnailComponent (int bufferSize, float sampleRate);
    ~AudioThumbnailComponent() override;

    /** Shows buffer (null: nothing) over its full length; repaints asynchronously. */
    void setSampleBuffer (const juce::AudioBuffer<float>* buffer);

    void setStartPosition (int sample) noexcept;
    void setEndPosition (int sample) noexcept;
    void setCurrentPosition (int sample) noexcept;

    int getCurrentPosition() const noexcept { return currentPosition.load(); }

    /** Frames shown (0 when empty). */
    juce::int64 getNumFramesShown() const noexcept { return framesShown; }

    /** The x of the play-position line at this width, or -1 when none is drawn. */
    int getPositionLineX (int width) const noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override { repaint(); }

private:
    void handleAsyncUpdate() override { repaint(); }

    float sampleRate;
    int bufferSize;
    juce::int64 framesShown = 0;
    std::atomic<int> startPosition { 0 }, endPosition { 0 }, currentPosition { 0 };
    juce::AudioThumbnailCache cache { 1 };
    std::unique_ptr<juce::AudioThumbnail> thumbnail;
};
