#pragma once

#include "PadEffects.h"
#include "SvfLowpass.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

/** OV-1's engine: sixteen pad voices (six detuned PolyBLEP saws, a sub sine
    and a sine at three quarters of the pitch through two state-variable
    low-passes) and the effect chain after them (drive, chorus, echo, reverb,
    width, ramped output gain and meters).

    Audio thread, except prepare() and release(), which run while no block
    does. The display feeds at the end are relaxed atomics, current at the end
    of every block, read by the pad display on the message thread. */
class VelourPadSynth
{
public:
    struct Params
    {
        float texture = 0.5f, warmth = 0.55f, brightness = 0.55f, movement = 0.35f, drive = 0.2f;
        float attack = 1.2f, release = 2.2f, lushness = 0.55f, delay = 0.18f, space = 0.45f, width = 0.85f, volume = -6.0f;
        int octave = 0, character = 0;
        float lfoRate = 0.35f;
    };

    class Voice
    {
    public:
        enum Stage { Idle = 0, Attack = 1, Sustain = 2, Release = 3 };

        void prepare (double newSampleRate, juce::Random&);
        void updateOscFreqs();
        void render (float* left, float* right, int numSamples) noexcept;

        /** Copies what a note takes from the snapshot (envelope steps, timbre, LFO, clamped octave and character). */
        void applyParams (const Params&) noexcept;
        void start (int midiNote, float velocity, int voiceIndex, const Params&) noexcept;
        void release() noexcept;
        void silence() noexcept;

        struct Oscillator { double phase = 0.0, increment = 0.0; };
        std::array<Oscillator, 8> oscillators {};
        int stage = Idle;
        float level = 0.0f, targetLevel = 0.0f;
        float attackCoeff = 0.0f, releaseCoeff = 0.0f;
        double sampleRate = 44100.0;
        SvfLowpass filterLeft, filterRight;
        double lfoPhase = 0.0, lfoIncrement = 0.0;
        float movement = 0.3f, baseFrequency = 220.0f;
        int note = 60;
        float texture = 0.5f, warmth = 0.55f, brightness = 0.55f;
        int octave = 0, character = 0;
        float panLeft = 1.0f, panRight = 1.0f;
        float subLevel = 0.45f, fifthLevel = 0.0f;
        std::array<float, 6> sawWeights { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    };

    static constexpr int numVoices = 16;

    VelourPadSynth();

    void prepare (double newSampleRate);
    void applyParams();
    void release();

    void noteOn (int midiNote, float velocity) noexcept;
    void noteOff (int midiNote) noexcept;
    void allNotesOff() noexcept;

    /** Renders the voices into the two (zeroed) channels and runs the effect chain. */
    void renderBlock (float* left, float* right, int numSamples) noexcept;

    /** Publishes the display feeds; called at the end of every block. */
    void publishFeeds() noexcept;

    /** The voice a note-on takes: the first idle one, else the quietest (lowest index on ties). */
    int chooseVoice() const noexcept;

    Params params;
    double sampleRate = 44100.0;
    std::array<Voice, numVoices> voices;
    Chorus chorus;
    Echo echo;
    juce::Reverb reverb;
    juce::Reverb::Parameters reverbParams;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputGain;
    float peakLeft = 0.0f, peakRight = 0.0f, outputLevel = 0.0f;

    /** Start phases; seeded randomly, seedable by tests. */
    juce::Random random;

    // Display feeds.
    struct VoiceFeed
    {
        std::atomic<int> stage { Voice::Idle };
        std::atomic<float> level { 0.0f };
        std::atomic<int> note { 60 };
    };
    std::array<VoiceFeed, numVoices> voiceFeeds;
    std::atomic<int> characterFeed { 0 };
    std::atomic<float> movementFeed { 0.35f }, brightnessFeed { 0.55f }, lfoRateFeed { 0.35f };
    std::atomic<float> peakLeftFeed { 0.0f }, peakRightFeed { 0.0f }, outputLevelFeed { 0.0f };

private:
    static float gainForVolume (float volumeDb) noexcept;
    void runEffects (float* left, float* right, int numSamples) noexcept;
};
