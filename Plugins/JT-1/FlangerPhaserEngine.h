#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <vector>

/** JT-1's signal path: a modulated short delay with conditioned feedback
    (flanger), a swept chain of first-order all-passes with feedback
    (phaser), or both; one LFO (sine, triangle or drift) drives them, a
    one-pole tone filter shapes the wet signal and its regeneration, then
    mid/side width, dry/wet mix and output gain.

    prepare() and reset() run while no block does; processBlock() on the
    audio thread without allocating. The display values and the settings
    the response display reads are relaxed atomics. */
class FlangerPhaserEngine
{
public:
    enum Mode { flanger = 0, phaser = 1, hybrid = 2 };
    enum Shape { sine = 0, triangle = 1, drift = 2 };

    FlangerPhaserEngine();

    void prepare (double sampleRate, int outputChannels);
    void reset();
    void processBlock (juce::AudioBuffer<float>&) noexcept;

    /** Targets in the engine's units; each glides over 40 ms. */
    void setTargets (float rateHz, float depth, float manual, float feedback, float mix, float width, float toneHz, float gain) noexcept;

    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> mode { flanger }, lfoShape { sine }, stages { 6 };

    // Display values, published after each processed block.
    std::atomic<float> lfoPhaseOut { 0.0f }, rateOut { 0.4f }, depthOut { 0.6f }, feedbackOut { 0.3f }, mixOut { 0.5f };
    std::array<std::atomic<float>, 2> delayMsOut {}, phaserHzOut {};

    static constexpr int maxStages = 12;

private:
    /** A block is worked through in chunks of this many samples: the LFO,
        the delay times and the all-pass coefficients are computed for a
        whole chunk at a time, so those loops vectorise, and only the
        feedback recursions run sample by sample. */
    static constexpr int chunkSize = 32;

    /** Each delay line carries copies of its first samples behind its end,
        so the four neighbours of a read lie side by side. */
    static constexpr int ringGuard = 3;

    struct Chunk;

    /** The per-sample recursions' inputs and outputs over one chunk. */
    struct FeedbackLoop
    {
        const float* input[2];
        const float *feedback, *toneKeep, *toneTake;
        const float* delaySamples[2];
        const float* delayed[2];
        const float* allpassCoefficient[2];
        float* conditioned[2];
        float* wet[2];
        bool withFlanger, withPhaser, readsAhead;
    };

    enum class LoopPath { flangerReadingAhead, phaserAlone, any };

    template <int channels>
    void processChunk (float* const* data, int start, int numSamples, const Chunk& block) noexcept;
    template <int channels, LoopPath path>
    void runFeedbackLoop (const FeedbackLoop&, const Chunk&, int numSamples) noexcept;
    void fillLfo (float* lfo, const float* phase, const float* width, float widthOffset, const float* driftValues, int shape,
                  int numSamples) const noexcept;
    void readDelayChunk (int channel, const float* delaySamples, float* destination, int numSamples) noexcept;
    float readDelay (int channel, float delaySamples) const noexcept;
    void writeDelayChunk (int channel, const float* samples, int numSamples) noexcept;

    int numChannels = 2;
    std::vector<std::vector<float>> delayLines;
    std::vector<int> writePos;
    std::vector<float> lastOut, toneState, feedbackLowState;
    int delaySize = 0, delayMask = 0;
    float allpassState[2][maxStages] {};
    float lfoPhase = 0.0f;
    float driftValue = 0.0f, driftTarget = 0.0f;
    int driftCounter = 0;
    juce::Random driftRandom;

    juce::SmoothedValue<float> smoothRate { 0.4f }, smoothDepth { 0.6f }, smoothManual { 0.45f }, smoothFeedback { 0.3f },
                               smoothMix { 0.5f }, smoothWidth { 0.7f }, smoothTone { 9000.0f }, smoothGain { 1.0f };

    // Coefficients that follow slowly moving values, recomputed only when those move.
    float cachedTone = -1.0f, toneCoefficient = 0.0f;
    float cachedManual = -1.0f, phaserCentreHz = 0.0f;
};
