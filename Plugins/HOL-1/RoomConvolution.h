#pragma once

#include "PartitionedConvolver.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

/** HOL-1's stereo convolution with the current impulse response, without
    latency: a new IR is prepared (resampled to the running rate, normalised,
    transformed) on the thread that loads it and crossfades in over 50 ms at
    the next block.

    prepare and loadImpulseResponse run on any thread but the audio thread
    (they take a lock the audio thread never takes); reset and process are the
    audio thread's and neither allocate, lock nor free: convolvers it is done
    with wait in a few slots until a loading or preparing thread, or
    releaseRetired, frees them. */
class RoomConvolution
{
public:
    RoomConvolution();
    ~RoomConvolution();

    /** Rebuilds the last loaded IR for the new rate and block size and installs it at once.
        Before any load that is a unit impulse at 44.1 kHz, resampled and not normalised, from
        which the first IR crossfades in. */
    void prepare (double sampleRate, int maximumBlockSize);
    /** Clears the audio history and ends a crossfade; keeps the IR. */
    void reset() noexcept;
    /** Stereo or mono IR at its own rate; an empty one stands for a unit impulse. */
    void loadImpulseResponse (juce::AudioBuffer<float>&& ir, double irSampleRate);
    /** In place, at most the prepared block size. */
    void process (float* left, float* right, int numSamples) noexcept;

    /** The installed IR's length at the running rate (0 before prepare). */
    int getCurrentIRSize() const noexcept { return currentIRSize.load(); }
    /** Frees the convolvers the audio thread has finished with (not the audio thread). */
    void releaseRetired();

    /** The gain that brings the IR's loudest channel to 0.125 in energy (1 for a silent IR). */
    static void normalise (juce::AudioBuffer<float>& ir);

private:
    std::unique_ptr<PartitionedConvolver> makeConvolver() const;
    /** Audio thread: hands a convolver over to the retired slots; false when they are full. */
    bool retire (PartitionedConvolver* convolver) noexcept;

    std::mutex buildLock;   ///< guards the stored IR, rate and block size; never taken on the audio thread
    juce::AudioBuffer<float> storedIR;
    double storedIRRate = 44100.0;
    bool storedIsLoaded = false;   ///< before the first load: a unit impulse, not normalised
    double sampleRate = 0.0;
    int maximumBlockSize = 0;

    std::atomic<PartitionedConvolver*> pending { nullptr };
    std::array<std::atomic<PartitionedConvolver*>, 4> retired {};

    // The audio thread's own.
    std::unique_ptr<PartitionedConvolver> current, previous;
    juce::LinearSmoothedValue<float> crossfade;
    juce::AudioBuffer<float> fadeBuffer, previousBuffer;
    std::atomic<int> currentIRSize { 0 };

    JUCE_DECLARE_NON_COPYABLE (RoomConvolution)
};
