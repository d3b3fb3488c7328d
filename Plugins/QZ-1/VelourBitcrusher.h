#pragma once

#include "PolyphaseOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** QZ-1's crushing path on the wet signal: four-times oversampling, drive
    saturation, sample-and-hold rate reduction, bit-depth quantisation with
    optional triangular dither, back to the host rate and a two-shelf tilt.

    prepare() and reset() run while no block does; setTargets() and process()
    on the audio thread, without allocating once prepared. */
class VelourBitcrusher
{
public:
    struct Targets
    {
        float driveGain = 1.0f;   ///< linear gain into the saturator
        float bits = 16.0f;       ///< 1..16, real-valued
        float rateHz = 50000.0f;  ///< hold rate, at least 50 Hz
        float dither = 0.0f;      ///< 0..1 of half a quantiser step
        float tone = 0.0f;        ///< -1..1: -9..+9 dB tilt around 350 Hz and 3500 Hz
    };

    static constexpr int oversamplingFactor = PolyphaseOversampler::factor;

    VelourBitcrusher();

    void prepare (double sampleRate, int maximumBlockSize, int numChannels);
    void reset();
    bool isPrepared() const noexcept { return prepared; }

    /** Whole host samples the wet path lags behind its input. */
    int getLatencySamples() const noexcept { return latencySamples; }
    int getNumChannels() const noexcept { return numChannels; }

    /** The new parameter targets of the next block; the drive, depth, rate and
        dither glide there over 25 ms, the tilt changes at once. */
    void setTargets (const Targets&) noexcept;

    /** Crushes the block in place (at most the prepared block size, at most
        the prepared channels). Does nothing before prepare(). */
    void process (juce::dsp::AudioBlock<float> block) noexcept;

private:
    void updateToneCoefficients (float tone) noexcept;

    /** The hold and quantiser over the oversampled block, sample by sample
        while a value glides towards its target. */
    void crushGliding (juce::dsp::AudioBlock<float>& up, int channels, int samples) noexcept;
    /** The same with every value at its target: a channel at a time, over
        whole stretches. */
    void crushSteady (juce::dsp::AudioBlock<float>& up, int channels, int samples) noexcept;

    /** For each of the oversampled block's samples i, 1 + the index of the
        latest one the hold takes up to i (0: none yet in this block), the
        phase advancing from phase; returns the phase after the block. */
    static float findHoldSources (int* takenAt, float phase, float increment, int samples) noexcept;
    /** The distance between the quantiser's levels at a (real-valued) depth. */
    static float quantiserStep (float bits) noexcept;
    /** A held value: saturated, dithered, quantised and limited. */
    static float crush (float sample, float drive, float step, float noise) noexcept;

    /** The tilt's two shelves over the block, in place. */
    void applyTone (juce::dsp::AudioBlock<float>&) noexcept;
    template <std::size_t channels>
    void applyTone (juce::dsp::AudioBlock<float>&, int firstChannel, size_t numSamples) noexcept;

    struct ShelfStates { float low1 = 0.0f, low2 = 0.0f, high1 = 0.0f, high2 = 0.0f; };

    double sampleRate = 44100.0;
    double oversampledRate = 44100.0 * oversamplingFactor;
    int numChannels = 2;
    int latencySamples = 0;
    PolyphaseOversampler oversampler;
    bool prepared = false;
    juce::dsp::IIR::Coefficients<float> lowShelf, highShelf;
    std::vector<ShelfStates> shelfStates;   // per channel
    float lastTone = 0.0f;
    std::vector<float> heldSample, holdPhase;
    std::vector<float> crushedScratch, noiseScratch;   // sized in prepare for the oversampled block (and the held value)
    std::vector<int> holdSourceScratch;                 // two channels' hold sources
    juce::SmoothedValue<float> driveSmoothed, bitsSmoothed, rateSmoothed, ditherSmoothed;
    juce::Random random;
};
