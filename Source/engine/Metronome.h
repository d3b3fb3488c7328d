#pragma once

#include "scripting/FastTopic.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** The click of the arrangement: a short sine burst on every beat of the
    arrangement's sample position, lower and louder on the first beat of each
    four-beat bar. Follows the project tempo through the "tempo" topic.

    generateBlock() runs on the audio thread inside the engine lock; prepare()
    and reset() run on the message thread or where the device layer prepares;
    the tempo handler runs on whichever thread publishes "tempo". Tempo and
    samples per beat are atomics, so a change takes effect at the next sample
    that reads them. */
class Metronome
{
public:
    /** Subscribes to "tempo" for the metronome's lifetime; the tempo starts
        as the Project's (120 when there is no Project). */
    Metronome (double sampleRateToUse, int bufferSizeToUse);
    ~Metronome();

    /** Takes a new device rate and block size, recomputes the phase
        increments and takes the Project's tempo again. */
    void prepare (double newSampleRate, int newBlockSize);

    /** Silences a sounding click and starts the bar again at beat 1. */
    void reset() noexcept;

    /** Sets the tempo (beats per minute) and the samples per beat with it. */
    void setTempo (float beatsPerMinute) noexcept;

    /** Renders one block of the block size given at construction or in
        prepare(), for the block starting at arrangement sample startPosition.
        The buffer becomes 2 channels of that size. */
    void generateBlock (juce::AudioBuffer<float>& buffer, long startPosition);

    /** Renders numFrames frames into a buffer of 2 channels × numFrames. The
        engine uses it for blocks shorter than the prepared size, so the clicks
        stay tied to the position whatever length the device delivers. */
    void generateBlock (juce::AudioBuffer<float>& buffer, long startPosition, int numFrames);

    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }
    float getTempo() const noexcept { return tempo.load(); }
    int getSamplesPerBeat() const noexcept { return samplesPerBeat.load(); }
    int getClickPosition() const noexcept { return clickPosition; }
    int getCurrentBeat() const noexcept { return currentBeat; }

    static constexpr float clickFrequency = 1000.0f;   // Hz, beats 2 to 4
    static constexpr float accentFrequency = 800.0f;   // Hz, beat 1
    static constexpr int clickLength = 4410;           // samples per click
    static constexpr int beatsPerBar = 4;
    static constexpr float clickLevel = 0.3f;
    static constexpr float accentLevel = 0.4f;

private:
    static int samplesPerBeatFor (float beatsPerMinute, double rate) noexcept;
    void updatePhaseIncrements() noexcept;

    double sampleRate;
    int blockSize;
    std::atomic<float> tempo { 120.0f };
    std::atomic<int> samplesPerBeat { 0 };
    int clickPosition = -1;   // samples of the current click already rendered; -1 when silent
    int currentBeat = 0;      // beat of the bar of the current click, 0 = first
    float phase = 0.0f;       // radians
    float clickIncrement = 0.0f, accentIncrement = 0.0f;  // radians per sample

    FastTopic<float>::ScopedSubscription tempoSubscription;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Metronome)
};
