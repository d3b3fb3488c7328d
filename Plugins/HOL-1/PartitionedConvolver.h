#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>
#include <vector>

/** Zero-latency stereo convolution with one prepared impulse response, in
    non-uniform partitions: the head of the IR in partitions of the block size
    (its output is computed within each call), later stretches in partitions
    eight times longer each, up to 32768 samples. A longer partition starts
    where the IR is at least one partition in, so its result is due only after
    a whole partition of input has arrived; it adds no latency. The long
    partitions' accumulation of older input is spread evenly over the blocks
    of a partition, and silent stretches of the IR are skipped.

    Built (FFT plans, IR spectra, all storage) off the audio thread; reset and
    process belong to the audio thread and neither allocates nor locks. */
class PartitionedConvolver
{
public:
    /** Channel c of the output uses IR channel min (c, channels - 1). */
    PartitionedConvolver (const juce::AudioBuffer<float>& impulseResponse, int maximumBlockSize);
    ~PartitionedConvolver();

    void reset() noexcept;

    /** Convolves two channels of at most maximumBlockSize samples; outputs may be the inputs. */
    void process (const float* inputLeft, const float* inputRight, float* outputLeft, float* outputRight, int numSamples) noexcept;

    int getIRSize() const noexcept { return irSize; }
    int getMaximumBlockSize() const noexcept { return maximumBlockSize; }

    /** Lets FFTW plan on several threads at once; done by the first convolver, or earlier by its owner. */
    static void makePlannerThreadSafe();

private:
    struct FreeWithFftw
    {
        void operator() (float* data) const noexcept;
    };
    using Floats = std::unique_ptr<float[], FreeWithFftw>;

    struct ChannelState
    {
        Floats filterRe, filterIm;   ///< IR spectra, numSegments x stride, scaled by 1 / fftSize
        Floats inputRe, inputIm;     ///< ring of input spectra, numSegments x stride
        Floats accRe, accIm;         ///< older segments' sum for the next result
        Floats block;                ///< the partition's input so far, zero-padded to fftSize
        Floats output;               ///< tail levels: this partition's output
        Floats overlap;              ///< the second half of the last result
    };

    struct Level
    {
        int partition = 0;
        int fftSize = 0;
        int bins = 0;
        int stride = 0;
        int numSegments = 0;
        int position = 0;      ///< samples of the current partition already in
        int newest = 0;        ///< ring slot of the newest input spectrum
        int accumulated = 0;   ///< older segments already in acc (tail levels)
        std::vector<bool> silent;
        void* forward = nullptr;
        void* inverse = nullptr;
        Floats time, spectrum, sumRe, sumIm;
        std::array<ChannelState, 2> channels;
    };

    void build (Level& level, const juce::AudioBuffer<float>& ir, int partition, int irStart, int irEnd);
    void processHead (const float* const* input, float* const* output, int numSamples) noexcept;
    void processTail (Level& level, const float* const* input, float* const* output, int numSamples) noexcept;
    void accumulateUpTo (Level& level, int segment) noexcept;
    void finishPartition (Level& level) noexcept;
    /** result = acc + newest input x first filter segment, inverse-transformed into level.time. */
    void inverseOfNewest (Level& level, ChannelState& channel) noexcept;
    void forwardIntoRing (Level& level, ChannelState& channel) noexcept;

    int irSize = 0;
    int maximumBlockSize = 0;
    Level head;
    std::vector<Level> tail;
};
