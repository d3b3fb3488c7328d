#pragma once

#include "RoomConvolution.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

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
    using Line = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;
    using Filter = juce::dsp::IIR::Filter<float>;

    void processPiece (float* left, float* right, int numSamples) noexcept;

    double sampleRate = 44100.0;
    int blockSize = 512;
    int predelaySamples = 0;
    float effectiveHighCutHz = 9000.0f;

    std::array<Line, 2> predelayLines;
    std::array<Line, 2> modulationLines;
    std::array<float, 2> lfoPhase { 0.0f, 0.25f };
    Filter lowCutL, lowCutR, highCutL, highCutR;
    juce::dsp::IIR::Coefficients<float>::Ptr lowCutCoefficients, highCutCoefficients;

    juce::AudioBuffer<float> dryBuffer, wetBuffer;
};
