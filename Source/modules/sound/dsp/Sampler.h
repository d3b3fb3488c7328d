#pragma once

#include "modules/sound/dsp/ADSR.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <mutex>
#include <memory>

/** One playable sample: a stereo buffer at the owner's rate, play positions,
    loop flag, a pitch-rendered copy and an envelope. It has no playback method:
    owners step `position` themselves and read frames through a Reader.

    Threads: loadSample, setPitch and clearSample run off the audio thread (message
    or render thread) and publish a new immutable content; the audio thread reads
    the content through a Reader and never sees memory freed under it (the old
    content is freed by the publishing thread once no Reader holds it). The play
    fields are atomics that any thread may read and write. */
class Sampler
{
public:
    Sampler (float sampleRate, int bufferSize);
    ~Sampler();

    /** Loads file at this sampler's rate (mono files give two equal channels).
        `length` and `end` are the frame count of the rate-converted buffer. When
        a pitch other than 1 is set, the new sample is rendered at it before it is
        published. Throws std::runtime_error from SmartSample on failure; the
        previous sample then stays. Not on the audio thread. */
    void loadSample (const juce::File& file);

    /** Stores the pitch and renders both channels at ratio p limited to
        0.25 ... 2 on the calling thread (not the audio thread). An empty sampler
        only stores the pitch. */
    void setPitch (float p);

    /** Audio-thread safe: asks for a render at p; a render thread picks it up with
        renderRequestedPitch(). Asking again for the last asked pitch does nothing. */
    void requestPitch (float p) noexcept;

    /** Renders a pending requestPitch(); returns true when it rendered. Returns
        only when no render is under way, whichever thread started it, so the
        caller always sees the last requested pitch rendered. Not on the audio
        thread. */
    bool renderRequestedPitch();

    /** Zeroes the loaded frames (length, points and rendered frames stay). */
    void clearSample();

    /** Re-initialises an unused sampler for another rate without allocating. */
    void prepare (float newSampleRate, int newBufferSize) noexcept;

    /** The loaded stereo buffer (empty before the first load). Valid on the
        message thread until the next loadSample() or clearSample(). */
    const juce::AudioBuffer<float>& getSampleBuffer() const noexcept;

    /** The rendered channels, null before the first render with a sample. Same
        lifetime rule as getSampleBuffer(). */
    const float* getRenderedLeft() const noexcept;
    const float* getRenderedRight() const noexcept;

    /** Pins the current content while it lives; audio thread, lock-free. */
    class Reader
    {
    public:
        explicit Reader (const Sampler& sampler) noexcept;
        ~Reader() noexcept;

        /** Frames that can be read (those of the loaded or rendered channels). */
        int getNumFrames() const noexcept { return numFrames; }

        /** The frame at position, or false (and nothing written) outside it. */
        bool readFrame (juce::int64 position, float& leftSample, float& rightSample) const noexcept
        {
            if (position < 0 || position >= numFrames)
                return false;

            leftSample = left[position];
            rightSample = right[position];
            return true;
        }

    private:
        const Sampler& owner;
        const float* left = nullptr;
        const float* right = nullptr;
        int numFrames = 0;

        JUCE_DECLARE_NON_COPYABLE (Reader)
    };

    juce::AudioFormatManager* formatManager;
    float sampleRate;
    int bufferSize;
    std::atomic<float> volume { 0.5f };
    std::atomic<juce::int64> position { 0 }, start { 0 }, end { 0 }, length { 0 };
    std::atomic<bool> loop { false }, loaded { false }, playing { false };
    std::atomic<float> pitch { 1.0f };
    std::unique_ptr<WireBank::ADSR> envelope;

private:
    struct Content;

    void publish (std::unique_ptr<Content> next);
    std::shared_ptr<const juce::AudioBuffer<float>> render (const juce::AudioBuffer<float>& source, float p);
    void prepareEnvelope() noexcept;

    std::atomic<Content*> current;
    mutable std::atomic<int> activeReaders { 0 };
    juce::CriticalSection writeLock;
    juce::CatmullRomInterpolator leftInterpolator, rightInterpolator;
    std::atomic<float> requestedPitch { 1.0f };
    std::atomic<bool> renderRequested { false };
    std::mutex requestedRenderLock;   // held from taking a request until its render is published

    JUCE_DECLARE_NON_COPYABLE (Sampler)
};
