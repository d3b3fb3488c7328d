#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/** The storage of one audio take while it is being recorded: two channels in
    chunks that the message thread allocates ahead of the writer, so the audio
    thread writes without allocating and a long take loses nothing as long as
    the message thread keeps up (one chunk, several seconds, of lead).

    write() runs on the audio thread; growAhead() and toBuffer() on the
    message thread (toBuffer() after the writer has stopped). */
class RecordingTake
{
public:
    /** chunkFrames per chunk; the take can hold maxChunks chunks. */
    explicit RecordingTake (int chunkFrames = 5 * 48000, int maxChunks = 4096);
    ~RecordingTake();

    /** Stores one sample; a frame beyond the storage grown so far is counted as lost. */
    void write (int channel, int index, float value) noexcept;

    /** Frames from 0 to the highest index written. */
    int getNumFrames() const noexcept { return framesWritten.load (std::memory_order_acquire); }
    int getLostFrames() const noexcept { return lostFrames.load(); }
    int getCapacity() const noexcept { return capacity.load (std::memory_order_acquire); }

    /** Allocates chunks until at least one whole chunk lies ahead of the writer. */
    void growAhead();

    /** The recorded frames as a two-channel buffer (message thread, writer stopped). */
    std::unique_ptr<juce::AudioBuffer<float>> toBuffer() const;

    /** The sample at index, 0 beyond what was written (any thread, for drawing). */
    float read (int channel, int index) const noexcept;

private:
    const int chunkFrames;
    std::vector<std::atomic<float*>> chunks;           // 2 x chunkFrames each, channel-major
    std::vector<std::unique_ptr<float[]>> ownedChunks;  // message thread
    std::atomic<int> capacity { 0 };
    std::atomic<int> framesWritten { 0 };
    std::atomic<int> lostFrames { 0 };

    JUCE_DECLARE_NON_COPYABLE (RecordingTake)
};
