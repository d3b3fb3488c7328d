#pragma once

#include "project/Region.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

class ResizeConstrainer;
class ValueCallback;

/** The audio clip of the arrangement: a region that owns its audio in memory
    and shows it as a waveform, with gain, pitch, reference tempo, follow-tempo
    switch and loop repeats. Its moves and resizes snap to the musical grid and
    avoid the other regions of its track.

    Message thread. The audio is an immutable buffer held by shared pointer:
    every change replaces it whole, and the track hands the new one to the
    audio thread in its next snapshot, so playback never sees a buffer that is
    being replaced or freed. Copies share their source's samples for the same
    reason: nothing ever writes into a region's buffer. */
class AudioRegion : public Region
{
public:
    using Audio = std::shared_ptr<const juce::AudioBuffer<float>>;

    /** Loads a file at sampleRate; throws std::runtime_error when it cannot be read. */
    AudioRegion (const juce::File& file, const juce::String& clipRef, juce::AudioFormatManager& formats, double sampleRate);

    /** A copy of length samples of source's audio from offset (two channels). */
    AudioRegion (AudioRegion* source, juce::AudioFormatManager& formats, double sampleRate,
                 juce::int64 offset, juce::int64 length);

    /** A region over a two-channel copy of length samples of buffer (silent when null). */
    AudioRegion (const juce::AudioBuffer<float>* buffer, juce::AudioFormatManager& formats, double sampleRate,
                 juce::int64 length);

    ~AudioRegion() override;

    const Audio& getAudio() const noexcept { return audio; }
    /** Replaces the audio (the old buffer lives on while playback may still read it). */
    void setAudio (Audio newAudio);
    int getAudioLength() const noexcept { return audio != nullptr ? audio->getNumSamples() : 0; }

    // Region
    void paint (juce::Graphics& g) override;
    void resized() override;
    void setZoom (float newZoom) override;
    int getNumSamples() override;
    void setThumbnailBounds (juce::Rectangle<int>* bounds) override;
    juce::Rectangle<int>* getThumbnailBounds() override;
    void setLoop (bool shouldLoop) override;
    float getGain() const override { return gain; }
    void setGain (float newGain) override;
    juce::int64 getSourceStartSample() const override { return trimOffset; }
    ResizeState captureResizeState() const override;
    void applyResizeState (const ResizeState& state) override;
    void timerCallback() override;
    void startRecording() override;
    void stopRecording() override;
    void consolidate() override;
    void updateThumb() override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    juce::Array<juce::PropertyComponent*>* getProperties() override;
    void createProperties() override;
    void setLengthSamples (juce::int64 n) override;
    void quantize (int) override {}
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** Tempo of the present audio; with follow tempo on and the project at
        another tempo, the audio is stretched to the project tempo. */
    void setReferenceTempo (double tempo);

    /** Stretches the audio from the reference tempo to target (follow tempo on
        only); every step and skip is logged. Returns whether it stretched. */
    bool applyTempoStretch (double targetTempo, double sampleRateToUse);

    /** Transposes the present audio by the difference to semitones (kept in
        -12..12); under half a semitone only stores the value. */
    void setPitch (float semitones);

    juce::int64 trimOffset = 0;
    juce::int64 length = 0;          // 0 or less: the width gives the length
    bool audioEdited = false;
    double referenceTempo = 120.0;
    bool followTempo = false;
    float gain = 1.0f;
    juce::int64 anchorStart = -1;
    juce::int64 anchorTrim = 0;
    ResizeState resizeBefore;
    bool edgeResizing = false;
    juce::String clipReference;
    float pitch = 0.0f;

    std::unique_ptr<juce::Value> pitchValue, referenceTempoValue, followTempoValue, gainValue;

private:
    void buildCommon (juce::AudioFormatManager& formats);
    /** Marks the waveform for measuring from the present audio when next needed
        (numChannels 0: the audio's own channel count). */
    void fillThumbnail (double rate, int numChannels = 0);
    /** The waveform, measured first when the audio changed since. */
    juce::AudioThumbnail& getThumbnail();
    /** The waveform's length in seconds, without measuring it. */
    double getThumbnailSeconds();
    void snapMove();
    void snapLeftEdge();
    void snapRightEdge();
    /** At the end of an edge gesture: one undoable resize when the extent changed. */
    void recordResize();

    Audio audio;
    juce::AudioFormatManager* thumbnailFormats = nullptr;
    std::shared_ptr<juce::AudioThumbnailCache> thumbnailCache;
    std::unique_ptr<juce::AudioThumbnail> thumbnail;
    double thumbnailRate = 44100.0;
    int thumbnailChannels = 2;
    bool thumbnailStale = false;
    std::unique_ptr<ResizeConstrainer> constrainer;
    std::unique_ptr<juce::Rectangle<int>> thumbnailBounds;

    std::vector<std::unique_ptr<ValueCallback>> valueCallbacks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioRegion)
};
