#pragma once

#include "Biquad.h"
#include "DelayRing.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

/** MZ-1's algorithmic reverb: predelay, an input high cut, a chain of four
    allpasses per channel, an eight-line feedback delay network with a scaled
    Hadamard matrix, a damping low-pass and a modulated read in every line, a
    mid/side output with width, an output low cut and an equal-power mix.
    Six characters choose the lines' lengths.

    prepare, reset, applyParameters and process belong to the audio side (the
    host's prepare and audio callbacks); none allocates after prepare. The
    four level and decay atomics are read by the editor's display. */
class VelourReverb
{
public:
    // Parameter mirrors, written by the processor before applyParameters.
    float size = 0.7f;
    float decay = 0.6f;
    float damping = 0.4f;
    float predelayMs = 20.0f;
    float modulation = 0.3f;
    float diffusion = 0.72f;
    float width = 1.0f;
    float mix = 0.3f;
    float lowCutHz = 80.0f;
    float highCutHz = 9000.0f;
    int character = 0;   ///< 0 Hall, 1 Plate, 2 Room, 3 Chamber, 4 Cathedral, 5 Spring

    void prepare (double sampleRate);
    void reset();
    /** Derives every coefficient from the mirrors; takes effect at the next sample. */
    void applyParameters() noexcept;
    /** In place; right is null for a one-channel buffer. */
    void process (float* left, float* right, int numSamples) noexcept;

    static constexpr int numLines = 8;

    /** The lines' lengths in ms at size 1 / 2 (scale 1), per character. */
    static const std::array<float, numLines>& characterTable (int character) noexcept;

    // Read by the display (relaxed).
    std::atomic<float> wetLevelLeft { 0.0f };
    std::atomic<float> wetLevelRight { 0.0f };
    std::atomic<float> inputLevel { 0.0f };
    std::atomic<float> rt60Seconds { 1.0f };

    // Derived values, visible for measurement.
    int getPredelaySamples() const noexcept { return predelaySamples; }
    float getLineDelay (int line) const noexcept { return lineDelays[(size_t) line]; }
    float getLineGain (int line) const noexcept { return lineGains[(size_t) line]; }
    float getModulationDepth() const noexcept { return modDepth; }

private:
    using Line = DelayRing;

    double sampleRate = 44100.0;
    std::array<Line, 2> predelayLines;
    int predelaySamples = 0;
    std::array<Line, 8> diffusers;
    static constexpr std::array<int, 8> diffuserDelays { 142, 379, 107, 277, 149, 397, 113, 281 };
    std::array<Line, numLines> lines;
    std::array<float, numLines> lineDelays {};
    std::array<float, numLines> lineGains {};
    std::array<float, numLines> dampState {};
    float dampCoeff = 0.5f;
    std::array<float, numLines> lfoPhase {};
    std::array<float, numLines> lfoRate {};
    float modDepth = 0.0f;
    std::array<Biquad, 2> inputHighCut;
    std::array<Biquad, 2> outputLowCut;
    float lineCapacity = 0.0f;   ///< the lines' maximum delay, samples
};
