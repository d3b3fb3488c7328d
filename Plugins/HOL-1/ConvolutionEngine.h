#pragma once

#include "RoomConvolution.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <vector>

/** HOL-1's audio path: pre-delay, the convolution with the current impulse
    response, a slow stereo delay modulation, a low cut and a high cut, mid/side
    width, an equal-power dry/wet mix and the output gain.

    prepare, reset, applyParameters and process belong to the audio side (the
    host's prepare and audio callbacks) and allocate nothing after prepare;
    blocks longer than the prepared size are processed in pieces. New impulse
    responses go to `convolution` from any other thread, which prepares them
    there. `inputLevel` is read by the editor's display. */
class ConvolutionEngine
{
public:
    ConvolutionEngine();

    // Parameter mirrors, written by the processor before applyParameters.
    float predelayMs = 20.0f;
    float lowCutHz = 80.0f;
    float highCutHz = 9000.0f;
    float modulation = 0.25f;   ///< 0..1, 3.5 ms of sweep at 1
    float width = 1.0f;         ///< 0..1.5
    float mix = 0.35f;
    float outputDb = 0.0f;

    void prepare (double newSampleRate, int maximumBlockSize);
    /** Clears the audio state; keeps coefficients, phases and the loaded IR. */
    void reset();
    /** Recomputes the pre-delay and the filter designs from the mirrors, in place. */
    void applyParameters() noexcept;
    /** In place; right is null for a one-channel buffer. */
    void process (float* left, float* right, int numSamples) noexcept;

    /** Loads an IR into the convolution (normalised, stereo, untrimmed) and marks it loaded. */
    void loadImpulseResponse (juce::AudioBuffer<float>&& ir, double irSampleRate);

    int getPredelaySamples() const noexcept { return predelaySamples; }
    double getSampleRate() const noexcept { return sampleRate; }
    /** The cut-off the high cut really uses: at most 0.45 of the rate, where the design stays stable. */
    float getEffectiveHighCutHz() const noexcept { return effectiveHighCutHz; }

    RoomConvolution convolution;
    std::atomic<bool> irLoaded { false };
    std::atomic<float> inputLevel { 0.0f };   ///< smoothed mean input magnitude (relaxed)

private:
    /** A second-order section's b0, b1, b2, a1, a2 (a0 = 1). */
    using Biquad = std::array<float, 5>;
    /** Transposed direct form II state of one channel's section. */
    struct BiquadState
    {
        float s1 = 0.0f, s2 = 0.0f;
    };

    void processPiece (float* left, float* right, int numSamples) noexcept;

    double sampleRate = 44100.0;
    int blockSize = 512;
    int predelaySamples = 0;
    float effectiveHighCutHz = 9000.0f;

    // Delay lines of power-of-two lengths, written forwards at a shared index.
    std::array<std::vector<float>, 2> predelayRings, modulationRings;
    int predelayMask = 0, modulationMask = 0;
    int predelayWrite = 0, modulationWrite = 0;

    std::array<float, 2> lfoPhase { 0.0f, 0.25f };
    Biquad lowCutSection { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f }, highCutSection { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    std::array<BiquadState, 2> lowCutStates, highCutStates;

    juce::AudioBuffer<float> dryBuffer, wetBuffer;
};
