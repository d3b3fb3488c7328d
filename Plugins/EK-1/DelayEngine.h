#pragma once

#include "DelayDisplayState.h"
#include "DelaySettings.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <utility>

/** EK-1's stereo delay network: per channel an interpolating delay line fed
    by the input and by both channels' filtered, saturated echoes (feedback
    with crossfeed), a high cut and a low cut in the loop, modulation of the
    read position, mid/side width, an input-driven ducker and an equal-power
    dry/wet mix.

    prepare and reset run while no block runs; process runs on the audio
    thread, allocates nothing and takes no lock. The display block is the only
    state read by another thread. */
class DelayEngine
{
public:
    /** Sizes the lines for 2.6 s at the rate, clears lines and filters and sets
        the ramp lengths; smoothed values jump to their targets. */
    void prepare (double sampleRate);

    /** Clears lines and filters, the ducking envelope and the LFO phase. */
    void reset();

    /** Processes one block in place. With one channel the network runs as for
        the right channel; extra channels are left alone. */
    void process (float* const* channels, int numChannels, int numSamples, const DelaySettings& settings) noexcept;

    /** The two delay times in ms after sync, link and clamping to 1 .. 2500. */
    static std::pair<float, float> delayTimesMs (const DelaySettings& settings) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }

    /** The read positions stop here: 2.5 s, inside the 2.6 s lines. */
    static constexpr double maximumReadSeconds = 2.5;
    static constexpr double lineSeconds = 2.6;

    /** What a sample written into a delay line is limited to: far above full
        scale, so it never acts on a signal below it, but a loop gain above 1
        without drive can no longer grow to infinity. */
    static constexpr float loopLimit = 16.0f;

    DelayDisplayState display;

private:
    using Line = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>;
    using Filter = juce::dsp::StateVariableTPTFilter<float>;
    using Smoothed = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    void setCutoffs (float highCutHz, float lowCutHz) noexcept;

    double sampleRate = 44100.0;
    std::array<Line, 2> delayLines;
    std::array<Filter, 2> highCutFilters;
    std::array<Filter, 2> lowCutFilters;

    Smoothed delaySamplesL, delaySamplesR, feedbackGain, crossfeedAmount, mixAmount, inputGain, outputGain,
        driveAmount, widthAmount, duckingAmount, highCutHz, lowCutHz, modRateHz, modDepthAmount;

    float duckEnvelope = 0.0f;
    float lfoPhase = 0.0f;

    // Derived from the rate in prepare, so the sample loop recomputes nothing
    // that has not changed.
    float duckAttack = 0.0f, duckRelease = 0.0f;
    float highCutCeiling = 20000.0f, lowCutCeiling = 2000.0f;
    float appliedHighCut = -1.0f, appliedLowCut = -1.0f;
    float appliedMix = -1.0f, dryGain = 1.0f, wetGain = 0.0f;
    float appliedDriveK = -1.0f, driveNormaliser = 1.0f;
};
