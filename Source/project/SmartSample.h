#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

/** A whole audio file in memory, converted to a requested sample rate. The source
    of audio regions and of the sampler's slots. A plain value owned by its user;
    loading runs synchronously on the calling thread (not the audio thread). */
class SmartSample
{
public:
    /** A juce::AudioSource over an in-memory buffer (not owned) that feeds the rate
        conversion; it never loops and pads with silence past the end. */
    class MemoryAudioSource : public juce::AudioSource
    {
    public:
        MemoryAudioSource (juce::AudioBuffer<float>* sourceBuffer, double sampleRate);

        void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
        void releaseResources() override {}
        void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

        int getReadPosition() const noexcept { return readPosition; }

    private:
        juce::AudioBuffer<float>* source;
        int readPosition = 0;
        double rate;
    };

    /** Reads every frame of every channel of file with the AudioManager's format
        manager; when its rate differs from sampleRate by more than 1 Hz, converts
        it to sampleRate. Throws std::runtime_error with "Could not create reader
        for file: <path>", "Invalid sample format: <name>" or "Failed to read from
        file: <path>"; the object then holds no complete audio. */
    void loadFromFile (const juce::File& file, double sampleRate);

    /** Files at lower rates are refused as damaged. */
    static constexpr double minFileSampleRate = 1000.0;

    const juce::AudioBuffer<float>& getAudio() const noexcept { return audio; }
    juce::AudioBuffer<float>& getAudio() noexcept { return audio; }
    double getFileSampleRate() const noexcept { return fileSampleRate; }
    double getSampleRate() const noexcept { return sampleRate; }
    bool wasConverted() const noexcept { return converted; }
    int getNumChannels() const noexcept { return channelCount; }

    /** Frames in the audio, after any rate conversion. */
    int getLength() const noexcept { return length; }
    const juce::String& getFilePath() const noexcept { return filePath; }

private:
    juce::AudioBuffer<float> audio;
    double fileSampleRate = 0.0;
    double sampleRate = 0.0;
    bool converted = false;
    int channelCount = 0;
    int length = 0;
    juce::String filePath;
};
