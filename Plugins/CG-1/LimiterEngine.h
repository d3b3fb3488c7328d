#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <vector>

namespace CG1
{
    /** The limiter's settings for one block, in the parameters' own units. */
    struct LimiterSettings
    {
        float thresholdDb = -1.0f;
        float ceilingDb = -0.3f;
        float releaseMs = 120.0f;
        float kneeDb = 2.0f;
        float inputGainDb = 0.0f;
        float outputGainDb = 0.0f;
        bool lookahead = true;
        bool autoRelease = true;
        bool stereoLink = true;
        bool bypass = false;
    };

    /** What the audio thread publishes for the editor: level and gain-reduction
        meters and a decimated history of the signal, the output and the gain.
        Written only by the audio thread, read by the message thread; every
        value is an atomic, so neither side ever waits. Levels are linear
        amplitudes (1 = 0 dBFS), gain reductions positive decibels. */
    struct LimiterMeters
    {
        static constexpr int historySize = 1024;
        static constexpr int historyDecimation = 4;

        LimiterMeters();

        std::atomic<float> inputLevelL { 0.0f }, inputLevelR { 0.0f };
        std::atomic<float> outputLevelL { 0.0f }, outputLevelR { 0.0f };
        std::atomic<float> gainReductionDb { 0.0f };
        std::atomic<float> gainReductionHoldDb { 0.0f };

        std::array<std::atomic<float>, historySize> scopeInput, scopeOutput, scopeGain;
        /** The next history slot to be written, which is also the oldest one. */
        std::atomic<int> scopeWritePos { 0 };
    };

    /** The look-ahead limiter: an input gain, a 5 ms look-ahead delay, one gain
        for both channels computed from the peak of the last 5 ms (threshold with
        a soft knee, ceiling, instant attack, one-pole release that can follow
        the overshoot), a hard clip at the ceiling and an output gain.

        Pure DSP without a host: prepare() and release() run while no block is
        processed; process() runs on the audio thread and neither allocates nor
        locks. */
    class LimiterEngine
    {
    public:
        /** The look-ahead in samples at a sample rate: 5 ms, at least one sample. */
        static int lookaheadSamplesFor (double sampleRate) noexcept;

        /** Sizes and clears the delay and the peak window, resets the gain;
            returns the look-ahead (the latency to report) in samples. */
        int prepare (double sampleRate);

        /** Frees the delay and the peak window; process() then passes audio through. */
        void release();

        bool isPrepared() const noexcept { return ! windowValues.empty(); }
        int getLookaheadSamples() const noexcept { return delayLength; }
        float getCurrentGain() const noexcept { return currentGain; }

        /** Limits a block in place. With right == nullptr the block is mono and
            the right meters follow the left ones. Does nothing when the engine
            is not prepared or the block is empty. */
        void process (float* left, float* right, int numSamples,
                      const LimiterSettings& settings, LimiterMeters& meters) noexcept;

    private:
        /** Enters the detector value of the current sample and returns the
            largest of the last windowLength values (the current one included). */
        float pushAndGetWindowPeak (float detectorValue) noexcept;

        float targetGainFor (float windowPeak, float windowPeakDb, float thresholdDb, float thresholdGain,
                             float kneeDb, float ceilingGain) const noexcept;

        double sampleRate = 44100.0;
        std::array<std::vector<float>, 2> delayLines;
        int delayWritePos = 0;
        int delayLength = 0;
        float currentGain = 1.0f;
        int windowLength = 0;

        // The window peak as a running maximum: a ring of candidates in
        // falling order, each with the sample count at which it entered, so
        // that the peak costs the same whatever the window's length.
        std::vector<float> windowValues;
        std::vector<juce::int64> windowEntered;
        int windowFront = 0;
        int windowCount = 0;
        juce::int64 samplesSeen = 0;
    };
}
