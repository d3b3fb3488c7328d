#include "PartitionedConvolver.h"

#include <fftw3.h>

#include <algorithm>
#include <cstring>

// The multiply-adds are cloned for AVX2 where the machine has it. The loader
// picks a clone through an ifunc resolver while the library is being loaded,
// before ThreadSanitizer's runtime can follow it (a bundle so built crashed
// when loaded); that build keeps the plain version.
#if defined (__SANITIZE_THREAD__)
 #define HOL1_CLONED_FOR_AVX2
#else
 #define HOL1_CLONED_FOR_AVX2 __attribute__ ((target_clones ("avx2", "default")))
#endif

namespace
{
    /** Head partitions per tail partition, and between one tail level and the next. */
    constexpr int partitionGrowth = 8;
    /** The longest partition: longer ones save little and make the transform at a partition's end costly. */
    constexpr int longestPartition = 32768;
    /** Floats per row of spectra: rows start 64-byte aligned, as FFTW's plans expect. */
    constexpr int rowAlignment = 16;

    int paddedRow (int bins) { return (bins + rowAlignment - 1) / rowAlignment * rowAlignment; }

    /** acc += x * h over split complex rows. */
    HOL1_CLONED_FOR_AVX2
    void partitionedMultiplyAdd (float* __restrict accRe, float* __restrict accIm,
                                 const float* __restrict xRe, const float* __restrict xIm,
                                 const float* __restrict hRe, const float* __restrict hIm, int bins) noexcept
    {
        for (int i = 0; i < bins; ++i)
        {
            const auto re = xRe[i] * hRe[i] - xIm[i] * hIm[i];
            const auto im = xRe[i] * hIm[i] + xIm[i] * hRe[i];
            accRe[i] += re;
            accIm[i] += im;
        }
    }

    /** result = acc + x * h, interleaved for FFTW's inverse transform. */
    HOL1_CLONED_FOR_AVX2
    void partitionedMultiplyAddInterleaved (float* __restrict result, const float* __restrict accRe, const float* __restrict accIm,
                                            const float* __restrict xRe, const float* __restrict xIm,
                                            const float* __restrict hRe, const float* __restrict hIm, int bins) noexcept
    {
        for (int i = 0; i < bins; ++i)
        {
            result[2 * i] = accRe[i] + (xRe[i] * hRe[i] - xIm[i] * hIm[i]);
            result[2 * i + 1] = accIm[i] + (xRe[i] * hIm[i] + xIm[i] * hRe[i]);
        }
    }

    void splitComplex (const float* interleaved, float* re, float* im, int bins) noexcept
    {
        for (int i = 0; i < bins; ++i)
        {
            re[i] = interleaved[2 * i];
            im[i] = interleaved[2 * i + 1];
        }
    }
}

void PartitionedConvolver::makePlannerThreadSafe()
{
    // Plans are made on whichever thread loads an IR. FFTW's planner is shared
    // by every library in the host's process (another plug-in, JUCE's own FFT
    // on its background threads), so it takes its own lock from now on.
    [[maybe_unused]] static const bool plannerLocked = []
    {
        fftwf_make_planner_thread_safe();
        return true;
    }();
}

void PartitionedConvolver::FreeWithFftw::operator() (float* data) const noexcept
{
    fftwf_free (data);
}

PartitionedConvolver::PartitionedConvolver (const juce::AudioBuffer<float>& ir, int maximumBlockSizeIn)
    : irSize (ir.getNumSamples()),
      maximumBlockSize (juce::jmax (1, maximumBlockSizeIn))
{
    makePlannerThreadSafe();
    const auto headPartition = juce::jmax (64, juce::nextPowerOfTwo (maximumBlockSize));
    auto tailStart = headPartition * partitionGrowth;
    build (head, ir, headPartition, 0, juce::jmin (irSize, tailStart));

    // A tail level of partition P starts at P in the IR and, but for the last, ends where the next begins.
    for (auto partition = tailStart; tailStart < irSize;)
    {
        const auto next = partition >= longestPartition ? partition : juce::jmin (partition * partitionGrowth, longestPartition);
        const auto end = next > partition ? juce::jmin (irSize, next) : irSize;
        tail.emplace_back();
        build (tail.back(), ir, partition, tailStart, end);
        tailStart = end;
        partition = next;
    }
    reset();
}

PartitionedConvolver::~PartitionedConvolver()
{
    const auto destroyPlans = [] (Level& level)
    {
        if (level.forward != nullptr)
            fftwf_destroy_plan (static_cast<fftwf_plan> (level.forward));
        if (level.inverse != nullptr)
            fftwf_destroy_plan (static_cast<fftwf_plan> (level.inverse));
    };
    destroyPlans (head);
    for (auto& level : tail)
        destroyPlans (level);
}

void PartitionedConvolver::build (Level& level, const juce::AudioBuffer<float>& ir, int partition, int irStart, int irEnd)
{
    const auto allocate = [] (int count)
    {
        Floats floats (static_cast<float*> (fftwf_malloc (sizeof (float) * (size_t) juce::jmax (1, count))));
        if (floats == nullptr)
            throw std::bad_alloc();
        std::fill_n (floats.get(), juce::jmax (1, count), 0.0f);
        return floats;
    };

    level.partition = partition;
    level.fftSize = 2 * partition;
    level.bins = partition + 1;
    level.stride = paddedRow (level.bins);
    level.numSegments = juce::jmax (1, (irEnd - irStart + partition - 1) / partition);
    level.silent.assign ((size_t) level.numSegments, true);

    level.time = allocate (level.fftSize);
    level.spectrum = allocate (2 * level.bins);
    level.sumRe = allocate (level.stride);
    level.sumIm = allocate (level.stride);
    level.forward = fftwf_plan_dft_r2c_1d (level.fftSize, level.time.get(), reinterpret_cast<fftwf_complex*> (level.spectrum.get()),
                                           FFTW_ESTIMATE);
    level.inverse = fftwf_plan_dft_c2r_1d (level.fftSize, reinterpret_cast<fftwf_complex*> (level.spectrum.get()), level.time.get(),
                                           FFTW_ESTIMATE);

    const auto rows = level.numSegments * level.stride;
    const auto scale = 1.0f / (float) level.fftSize;
    for (size_t c = 0; c < level.channels.size(); ++c)
    {
        auto& channel = level.channels[c];
        channel.filterRe = allocate (rows);
        channel.filterIm = allocate (rows);
        channel.inputRe = allocate (rows);
        channel.inputIm = allocate (rows);
        channel.accRe = allocate (level.stride);
        channel.accIm = allocate (level.stride);
        channel.block = allocate (level.fftSize);
        channel.output = allocate (partition);
        channel.overlap = allocate (partition);

        const auto* samples = ir.getNumChannels() > 0 ? ir.getReadPointer (juce::jmin ((int) c, ir.getNumChannels() - 1)) : nullptr;
        for (int segment = 0; segment < level.numSegments; ++segment)
        {
            const auto start = irStart + segment * partition;
            const auto count = samples != nullptr ? juce::jlimit (0, partition, irEnd - start) : 0;
            std::fill_n (level.time.get(), level.fftSize, 0.0f);
            for (int i = 0; i < count; ++i)
            {
                level.time[(size_t) i] = samples[start + i] * scale;
                if (samples[start + i] != 0.0f)
                    level.silent[(size_t) segment] = false;
            }
            fftwf_execute (static_cast<fftwf_plan> (level.forward));
            splitComplex (level.spectrum.get(), channel.filterRe.get() + segment * level.stride,
                          channel.filterIm.get() + segment * level.stride, level.bins);
        }
    }
}

void PartitionedConvolver::reset() noexcept
{
    const auto clear = [] (Floats& floats, int count) { std::fill_n (floats.get(), count, 0.0f); };
    const auto resetLevel = [&clear] (Level& level)
    {
        level.position = 0;
        level.newest = 0;
        level.accumulated = 0;
        for (auto& channel : level.channels)
        {
            clear (channel.inputRe, level.numSegments * level.stride);
            clear (channel.inputIm, level.numSegments * level.stride);
            clear (channel.accRe, level.stride);
            clear (channel.accIm, level.stride);
            clear (channel.block, level.fftSize);
            clear (channel.output, level.partition);
            clear (channel.overlap, level.partition);
        }
    };
    resetLevel (head);
    for (auto& level : tail)
        resetLevel (level);
}

void PartitionedConvolver::process (const float* inputLeft, const float* inputRight, float* outputLeft, float* outputRight,
                                    int numSamples) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        // Pieces never cross a head partition, and so never a tail partition either.
        const auto count = juce::jmin (numSamples - done, head.partition - head.position);
        const float* input[] { inputLeft + done, inputRight + done };
        float* output[] { outputLeft + done, outputRight + done };
        const auto headPosition = head.position;

        processHead (input, output, count);

        // The head's blocks hold this piece's input now: the outputs may have overwritten the inputs.
        const float* held[] { head.channels[0].block.get() + headPosition, head.channels[1].block.get() + headPosition };
        for (auto& level : tail)
            processTail (level, held, output, count);

        done += count;
    }
}

void PartitionedConvolver::forwardIntoRing (Level& level, ChannelState& channel) noexcept
{
    fftwf_execute_dft_r2c (static_cast<fftwf_plan> (level.forward), channel.block.get(),
                           reinterpret_cast<fftwf_complex*> (level.spectrum.get()));
    splitComplex (level.spectrum.get(), channel.inputRe.get() + level.newest * level.stride,
                  channel.inputIm.get() + level.newest * level.stride, level.bins);
}

void PartitionedConvolver::inverseOfNewest (Level& level, ChannelState& channel) noexcept
{
    const auto newest = level.newest * level.stride;
    partitionedMultiplyAddInterleaved (level.spectrum.get(), channel.accRe.get(), channel.accIm.get(),
                                       channel.inputRe.get() + newest, channel.inputIm.get() + newest,
                                       channel.filterRe.get(), channel.filterIm.get(), level.bins);
    fftwf_execute_dft_c2r (static_cast<fftwf_plan> (level.inverse), reinterpret_cast<fftwf_complex*> (level.spectrum.get()),
                           level.time.get());
}

void PartitionedConvolver::processHead (const float* const* input, float* const* output, int numSamples) noexcept
{
    auto& level = head;
    const auto position = level.position;
    const auto finishes = position + numSamples == level.partition;

    for (size_t c = 0; c < 2; ++c)
    {
        auto& channel = level.channels[c];
        if (position == 0)
            std::fill_n (channel.block.get(), level.partition, 0.0f);   // the last partition's input, kept for the tail levels
        std::memcpy (channel.block.get() + position, input[c], sizeof (float) * (size_t) numSamples);

        // The partition so far, transformed as it stands: the result is exact up to its last sample.
        forwardIntoRing (level, channel);
        inverseOfNewest (level, channel);

        auto* result = level.time.get();
        for (int i = 0; i < numSamples; ++i)
            output[c][i] = result[position + i] + channel.overlap[(size_t) (position + i)];

        if (finishes)
            std::memcpy (channel.overlap.get(), result + level.partition, sizeof (float) * (size_t) level.partition);
    }

    level.position += numSamples;
    if (! finishes)
        return;

    // The ring turns, and the older segments' sum for the next partition is formed now.
    level.position = 0;
    level.newest = (level.newest + level.numSegments - 1) % level.numSegments;
    for (auto& channel : level.channels)
    {
        std::fill_n (channel.accRe.get(), level.stride, 0.0f);
        std::fill_n (channel.accIm.get(), level.stride, 0.0f);
        for (int segment = 1; segment < level.numSegments; ++segment)
        {
            if (level.silent[(size_t) segment])
                continue;
            const auto slot = ((level.newest + segment) % level.numSegments) * level.stride;
            partitionedMultiplyAdd (channel.accRe.get(), channel.accIm.get(), channel.inputRe.get() + slot, channel.inputIm.get() + slot,
                                    channel.filterRe.get() + segment * level.stride, channel.filterIm.get() + segment * level.stride,
                                    level.bins);
        }
    }
}

void PartitionedConvolver::processTail (Level& level, const float* const* input, float* const* output, int numSamples) noexcept
{
    const auto position = level.position;
    for (size_t c = 0; c < 2; ++c)
    {
        auto& channel = level.channels[c];
        std::memcpy (channel.block.get() + position, input[c], sizeof (float) * (size_t) numSamples);
        juce::FloatVectorOperations::add (output[c], channel.output.get() + position, numSamples);
    }
    level.position += numSamples;

    // An even share of the older segments' products per piece, all of them by the partition's end.
    const auto olderSegments = level.numSegments - 1;
    accumulateUpTo (level, (int) (((juce::int64) olderSegments * level.position + level.partition - 1) / level.partition));

    if (level.position == level.partition)
        finishPartition (level);
}

void PartitionedConvolver::accumulateUpTo (Level& level, int segment) noexcept
{
    for (; level.accumulated < segment; ++level.accumulated)
    {
        // Older segment s meets the input that will be s partitions old at the next result.
        const auto s = level.accumulated + 1;
        if (level.silent[(size_t) s])
            continue;
        const auto slot = ((level.newest + s - 1) % level.numSegments) * level.stride;
        for (auto& channel : level.channels)
            partitionedMultiplyAdd (channel.accRe.get(), channel.accIm.get(), channel.inputRe.get() + slot, channel.inputIm.get() + slot,
                                    channel.filterRe.get() + s * level.stride, channel.filterIm.get() + s * level.stride, level.bins);
    }
}

void PartitionedConvolver::finishPartition (Level& level) noexcept
{
    level.newest = (level.newest + level.numSegments - 1) % level.numSegments;
    for (auto& channel : level.channels)
    {
        forwardIntoRing (level, channel);
        inverseOfNewest (level, channel);

        const auto* result = level.time.get();
        juce::FloatVectorOperations::add (channel.output.get(), result, channel.overlap.get(), level.partition);
        std::memcpy (channel.overlap.get(), result + level.partition, sizeof (float) * (size_t) level.partition);
        std::fill_n (channel.block.get(), level.partition, 0.0f);
        std::fill_n (channel.accRe.get(), level.stride, 0.0f);
        std::fill_n (channel.accIm.get(), level.stride, 0.0f);
    }
    level.position = 0;
    level.accumulated = 0;
}
