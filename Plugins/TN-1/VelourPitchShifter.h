#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <vector>

/** TN-1's signal engine: per channel a circular delay buffer read by two
    Hann-weighted taps half a window apart whose delays sweep at a rate set by
    the pitch ratio, read with Catmull-Rom interpolation; around it a low and
    high cut on the input, a 1500 Hz "formant" shelf that follows the shift,
    drive, a low-passed feedback path and an equal-power dry/wet mix.

    The processor writes the parameter mirrors and calls applyParameters() at
    the start of a block; prepare() and reset() run while no block does;
    process() and pitchTick() run on the audio thread and neither allocate
    nor lock. The visualiser reads the published atomics on the message thread. */
class VelourPitchShifter
{
public:
    enum Character { smooth = 0, tight, wide, shimmer, crystal };

    VelourPitchShifter();

    /** Sizes the buffers for the rate (the only allocation), resets and applies the mirrors. */
    void prepare (double newSampleRate);

    /** Silence in the buffers and filters, taps and ratios at rest, published values 0; keeps the memory. */
    void reset() noexcept;

    /** Recomputes target ratios, window length and the eight filters' coefficients
        from the mirrors, into the coefficient objects the filters already own. */
    void applyParameters() noexcept;

    /** Stores one input sample of the channel and returns its shifted sample. */
    float pitchTick (int channel, float input) noexcept;

    /** The whole path for a block: right may be null (mono), in which case the
        right path runs on a copy of the left input and only left is written. */
    void process (float* left, float* right, int numSamples) noexcept;

    std::atomic<double> sampleRate { 44100.0 };
    int bufferSize = 0;
    int bufferMask = 0;
    std::array<std::vector<float>, 2> delayBuffers;
    std::array<int, 2> writePositions { 0, 0 };
    std::array<float, 2> phases { 0.25f, 0.75f };
    std::array<float, 2> smoothedRatios { 1.0f, 1.0f };

    // Mirrors of the parameters, in their own units.
    float pitch = 0.0f;                     ///< semitones
    float fine = 0.0f;                      ///< cents
    float mix = 1.0f;
    std::atomic<float> feedback { 0.0f };   ///< 0..0.85, also read by the visualiser
    float formant = 0.0f;
    float width = 0.5f;
    float drive = 0.0f;
    float lowCut = 30.0f;                   ///< Hz
    float highCut = 18000.0f;               ///< Hz
    int character = smooth;
    float quality = 0.6f;

    std::array<float, 2> targetRatios { 1.0f, 1.0f };
    std::atomic<int> windowSamples { 4096 };
    std::array<float, 2> feedbackSamples { 0.0f, 0.0f };

    /** A 10 Hz high pass on each feedback sample. Without it a downward shift
        walks the fed-back sound towards 0 Hz, and with drive (loop gain above
        1) the loop latches onto a full-scale DC level that never decays. */
    std::array<float, 2> feedbackDcInputs { 0.0f, 0.0f }, feedbackDcOutputs { 0.0f, 0.0f };
    float feedbackDcPole = 0.0f;

    /** One second-order section in transposed direct form II, designed by
        JUCE's IIR coefficient functions; inline because eight run per sample. */
    struct Biquad
    {
        void setCoefficients (const std::array<float, 6>& design) noexcept
        {
            const auto inverseA0 = 1.0f / design[3];
            b0 = design[0] * inverseA0;
            b1 = design[1] * inverseA0;
            b2 = design[2] * inverseA0;
            a1 = design[4] * inverseA0;
            a2 = design[5] * inverseA0;
        }

        void reset() noexcept { z1 = z2 = 0.0f; }

        float processSample (float x) noexcept
        {
            const auto y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }

        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float z1 = 0.0f, z2 = 0.0f;
    };

    std::array<Biquad, 2> lowCutFilters, highCutFilters, formantFilters, feedbackFilters;

    // Published once per block for the visualiser.
    std::atomic<float> inputLevel { 0.0f };
    std::atomic<float> wetLevelLeft { 0.0f };
    std::atomic<float> wetLevelRight { 0.0f };
    std::atomic<float> displayPitch { 0.0f };

private:
    struct Lane;
    Lane loadLane (int side) noexcept;
    void storeLane (int side, const Lane&) noexcept;
    float tick (Lane&, float input, float window, float inverseWindow) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelourPitchShifter)
};
