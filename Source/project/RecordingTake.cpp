/*
 * Stores a two-channel take in equal chunks that one thread allocates and another fills.
 * growAhead() publishes zeroed chunks through atomic pointers, write() finds its chunk and raises
 * the written count, and read() and toBuffer() go by that count. The pointer table keeps its size
 * from construction on, so it is not reallocated under the writer.
 */
#include "project/RecordingTake.h"

RecordingTake::RecordingTake (int framesPerChunk, int maxChunks)
    : chunkFrames (juce::jmax (1, framesPerChunk)), chunks ((size_t) juce::jmax (1, maxChunks))
{
    for (auto& chunk : chunks)
        chunk.store (nullptr);

    // The first chunk must exist before the first write, which would otherwise count as lost.
    growAhead();
}

RecordingTake::~RecordingTake() = default;

void RecordingTake::write (int channel, int index, float value) noexcept
{
    if (index < 0 || (channel != 0 && channel != 1))
        return;

    const auto chunkIndex = (size_t) (index / chunkFrames);
    float* chunk = chunkIndex < chunks.size() ? chunks[chunkIndex].load (std::memory_order_acquire) : nullptr;

    if (chunk == nullptr)
    {
        // Counting on channel 0 alone makes a lost stereo frame count once.
        if (channel == 0)
            lostFrames.fetch_add (1);

        return;
    }

    // With 4 frames per chunk, channel 1 at index 6 lands in chunk 1 at offset 4 + 2 = 6.
    chunk[(size_t) channel * (size_t) chunkFrames + (size_t) (index % chunkFrames)] = value;

    // The count is released after the sample is stored, so a reader that sees the new count also
    // sees this sample.
    if (index + 1 > framesWritten.load (std::memory_order_relaxed))
        framesWritten.store (index + 1, std::memory_order_release);
}

void RecordingTake::growAhead()
{
    // With 4 frames per chunk, a capacity of 8 and 5 frames written, the lead is 3, so one more
    // chunk is added.
    while (capacity.load() - framesWritten.load() < chunkFrames && ownedChunks.size() < chunks.size())
    {
        auto chunk = std::make_unique<float[]> ((size_t) chunkFrames * 2);
        std::fill (chunk.get(), chunk.get() + (size_t) chunkFrames * 2, 0.0f);
        chunks[ownedChunks.size()].store (chunk.get(), std::memory_order_release);
        ownedChunks.push_back (std::move (chunk));
        capacity.store ((int) juce::jmin ((juce::int64) ownedChunks.size() * chunkFrames,
                                          (juce::int64) std::numeric_limits<int>::max()), std::memory_order_release);
    }
}

float RecordingTake::read (int channel, int index) const noexcept
{
    if (index < 0 || index >= getNumFrames() || (channel != 0 && channel != 1))
        return 0.0f;

    const auto chunkIndex = (size_t) (index / chunkFrames);
    const float* chunk = chunkIndex < chunks.size() ? chunks[chunkIndex].load (std::memory_order_acquire) : nullptr;
    return chunk != nullptr ? chunk[(size_t) channel * (size_t) chunkFrames + (size_t) (index % chunkFrames)] : 0.0f;
}

std::unique_ptr<juce::AudioBuffer<float>> RecordingTake::toBuffer() const
{
    const int frames = getNumFrames();
    auto buffer = std::make_unique<juce::AudioBuffer<float>> (2, frames);
    buffer->clear();

    for (int start = 0; start < frames; start += chunkFrames)
    {
        const float* chunk = chunks[(size_t) (start / chunkFrames)].load();
        // The last chunk may be partly filled: 10 frames in chunks of 4 are copied as 4, 4 and 2.
        const int n = juce::jmin (chunkFrames, frames - start);

        if (chunk == nullptr)
            continue;

        buffer->copyFrom (0, start, chunk, n);
        buffer->copyFrom (1, start, chunk + chunkFrames, n);
    }

    return buffer;
}
