#pragma once

#include "PadEffects.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

/** NB-1's sound engine: six synthesised source tables, eight note voices
    that emit windowed grains from the selected table into one pool of 192
    slots, and the effect chain after them (drive, tone, chorus, reverb,
    width, ramped output gain, peak readings).

    The audio thread runs the block operations; the tables are built only by
    the constructor and prepareSources(), never on the audio thread. The
    display feeds at the end are relaxed atomics, published at the end of every
    block before activeGrainCount (release), for the grain display on the
    message thread. */
class GranularEngine
{
public:
    struct Voice
    {
        enum State { idle = 0, attack = 1, sustain = 2, release = 3 };
        int state = idle;
        int note = 60;
        float velocity = 1.0f, level = 0.0f, peak = 0.0f, releaseStart = 0.0f;
        double grainClock = 0.0;
        float pitchRatio = 1.0f;
    };

    struct Grain
    {
        bool active = false, reversed = false;
        const float* data = nullptr;
        int dataLength = 0;
        double readPos = 0.0, increment = 1.0;
        int length = 0, age = 0;
        float gainL = 1.0f, gainR = 1.0f, amplitude = 1.0f;
        float position = 0.0f, pitchRatio = 1.0f;
        int voice = 0;
    };

    static constexpr int numVoices = 8;
    static constexpr int poolSize = 192;
    static constexpr int numSources = 6;

    GranularEngine();

    //==============================================================================
    // Source tables

    /** Builds the six four-second tables for the rate, unless they exist for a rate within 1 Hz. */
    void prepareSources (double rate);
    static juce::String getSourceName (int index);
    static float targetPeakOf (int source) noexcept;

    void generateSourceVocal (std::vector<float>&, double rate);
    void generateSourceStrings (std::vector<float>&, double rate);
    void generateSourceChoir (std::vector<float>&, double rate);
    void generateSourceBell (std::vector<float>&, double rate);
    void generateSourceGlass (std::vector<float>&, double rate);
    void generateSourceAir (std::vector<float>&, double rate);

    //==============================================================================
    // Playing

    /** Sample rate, tables, effects, silent voices and an empty pool. */
    void prepare (double rate);
    /** Silences everything without freeing memory. */
    void reset();
    /** Derives the effect settings from the snapshot fields. */
    void applyEffectSettings();

    void handleMidi (const juce::MidiMessage&) noexcept;
    /** Renders n samples into the two (zeroed) channels: envelopes, grains, effects, gain, peaks. */
    void renderBlock (float* left, float* right, int n) noexcept;

    int chooseVoice (int note) const noexcept;
    int countActiveGrains() const noexcept;

    std::array<Voice, numVoices> voices;
    std::vector<Grain> grains;
    std::atomic<int> activeGrainCount { 0 };

    std::array<std::vector<float>, numSources> sources;
    /** Held while the tables are rebuilt; a display reading a table takes it
        with try_lock. The audio thread never takes it: the tables change only
        while no block runs. */
    mutable std::mutex sourcesLock;
    bool sourcesReady = false;
    double sourceSampleRate = 0.0;

    float toneStateL = 0.0f, toneStateR = 0.0f;

    // The parameter snapshot, in the parameters' own units.
    int source = 0;
    float position = 0.3f, spray = 0.2f, grainSize = 120.0f, density = 30.0f, pitch = 0.0f, pitchSpray = 0.0f;
    float reverse = 0.15f, panSpread = 0.65f, movement = 0.3f, attack = 0.5f, release = 1.8f;
    float tone = 0.5f, drive = 0.15f, lushness = 0.55f, space = 0.55f, width = 0.85f, volume = -6.0f;
    int octave = 0;
    float lfoRate = 0.3f;

    double sampleRate = 44100.0;
    juce::Random random;        ///< the grains' random choices; seeded randomly, seedable by tests
    juce::Random tableRandom;   ///< the tables' random phases and noise; seeded randomly, seedable by tests

    Chorus chorus;
    juce::Reverb reverb;
    juce::Reverb::Parameters reverbParams;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputGain;
    std::atomic<float> peakLeft { 0.0f }, peakRight { 0.0f };   ///< read by displays
    double lfoPhase = 0.0;

    //==============================================================================
    // Display feeds.
    struct GrainFeed
    {
        std::atomic<bool> active { false };
        std::atomic<float> position { 0.0f }, pitchRatio { 1.0f };
        std::atomic<int> length { 0 }, age { 0 }, voice { 0 };
    };
    std::array<GrainFeed, poolSize> grainFeeds;
    std::array<std::atomic<int>, numVoices> voiceStateFeeds {};
    std::atomic<int> sourceFeed { 0 };
    std::atomic<float> positionFeed { 0.3f }, sprayFeed { 0.2f };
    std::atomic<double> lfoPhaseFeed { 0.0 };

    /** Copies what the display reads into the feeds, then stores the grain count with release order. */
    void publishFeeds() noexcept;

private:
    void buildSources (double rate);
    void stepEnvelope (Voice&, float blockSeconds) noexcept;
    void scheduleGrains (int voiceIndex, int n, float lfo, const std::vector<float>& table) noexcept;
    void spawnGrain (Grain&, int voiceIndex, float lfo, const std::vector<float>& table) noexcept;
    void renderGrains (float* left, float* right, int n) noexcept;
    void runEffects (float* left, float* right, int n) noexcept;
    static float gainForVolume (float volumeDb) noexcept;
};
