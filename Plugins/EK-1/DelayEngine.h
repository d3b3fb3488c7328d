#pragma once

#include "DelayDisplayState.h"
#include "DelaySettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>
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
    using Smoothed = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    /** A block is worked through in chunks of this many samples: each stage
        runs over a whole chunk, so the stages without feedback vectorise. */
    static constexpr int chunkSize = 128;

    /** A state-variable (TPT) filter pair, one per channel, for one response.
        Only a cut-off that moved recomputes the coefficients (a tan). */
    struct FilterPair
    {
        float g = 0.0f, h = 0.0f, gPlusR2 = 0.0f;
        float s1[2] {}, s2[2] {};
        float appliedCutoff = -1.0f;

        void setCutoff (float cutoffHz, double sampleRate) noexcept;
        void reset() noexcept;

        /** One sample of both channels in place, low pass or high pass. */
        template <bool lowPass>
        void step (float& left, float& right) noexcept
        {
            const auto hpL = h * (left - s1[0] * gPlusR2 - s2[0]);
            const auto hpR = h * (right - s1[1] * gPlusR2 - s2[1]);
            const auto bpL = hpL * g + s1[0];
            const auto bpR = hpR * g + s1[1];
            s1[0] = hpL * g + bpL;
            s1[1] = hpR * g + bpR;
            const auto lpL = bpL * g + s2[0];
            const auto lpR = bpR * g + s2[1];
            s2[0] = bpL * g + lpL;
            s2[1] = bpR * g + lpR;
            left = lowPass ? lpL : hpL;
            right = lowPass ? lpR : hpR;
        }
    };

    /** The high cut, then the low cut, over both channels in place, at the
        given (limited) cut-offs per sample. With duckDetected, the ducker's
        envelope follows those levels into duckLevels along the way. */
    void filterEchoes (float* left, float* right, const float* highCuts, const float* lowCuts, int numSamples,
                       const float* duckDetected, float* duckLevels) noexcept;

    /** The ducker's envelope over the detected levels, into levels. */
    void followDuckEnvelope (const float* detected, float* levels, int numSamples) noexcept;

    /** The drive stage over a stretch of echoes, in place. */
    void saturate (float* left, float* right, const float* drive, int numSamples) noexcept;

    /** Third-order Lagrange reads of one line at the chunk's positions, all
        older than the chunk's first write. */
    void readChunk (const float* line, const float* positions, float* destination, int numSamples) const noexcept;

    /** What the feedback loop reads per sample of a chunk. */
    struct LoopInputs
    {
        const float *positionL, *positionR, *highCuts, *lowCuts, *drive, *inL, *inR, *feedback, *crossfeed;
        const float* duckDetected;   // the louder input's level, for the ducker's envelope,
        float* duckLevels;           // which the loop writes here
    };

    /** The feedback loop over a chunk whose reads all lie before its first
        write: each stage over the whole chunk. */
    void runLoopByStages (const LoopInputs& loop, float* echoL, float* echoR, int numSamples) noexcept;

    /** The feedback loop one sample at a time, for delays shorter than a chunk. */
    void runLoopBySamples (const LoopInputs& loop, float* echoL, float* echoR, int numSamples) noexcept;

    void processChunk (float* left, float* right, int numSamples, float& inputPeakL, float& inputPeakR,
                       float& wetPeakL, float& wetPeakR) noexcept;

    double sampleRate = 44100.0;

    // Both channels' lines: power-of-two sizes, written forwards at
    // writeIndex; a sample d samples old sits at (writeIndex - d) & lineMask.
    std::array<std::vector<float>, 2> lines;
    int lineMask = 0;
    int writeIndex = 0;

    FilterPair highCut, lowCut;

    Smoothed delaySamplesL, delaySamplesR, feedbackGain, crossfeedAmount, mixAmount, inputGain, outputGain,
        driveAmount, widthAmount, duckingAmount, highCutHz, lowCutHz, modRateHz, modDepthAmount;

    float duckEnvelope = 0.0f;
    float lfoPhase = 0.0f;

    // Derived from the rate in prepare, so the sample loop recomputes nothing
    // that has not changed.
    float duckAttack = 0.0f, duckRelease = 0.0f;
    float highCutCeiling = 20000.0f, lowCutCeiling = 2000.0f;
    float appliedMix = -1.0f, dryGain = 1.0f, wetGain = 0.0f;
    float appliedDriveK = -1.0f, driveNormaliser = 1.0f;
};
