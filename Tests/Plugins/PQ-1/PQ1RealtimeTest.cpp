#include "PQ1Fixture.h"

#include <atomic>
#include <dlfcn.h>
#include <new>
#include <pthread.h>
#include <thread>

// A trap for the audio thread: this test program counts every heap
// allocation and every blocking mutex lock made by a thread while it is
// marked as running processBlock. (Try-locks are allowed: they never wait.)
// The hooks replace the program's operator new and pthread_mutex_lock, so
// they live in a test program of their own; sanitizers bring their own.
#if ! defined (WIREBANK_SANITIZED_BUILD)
namespace
{
    thread_local bool insideProcessBlock = false;
    std::atomic<int> allocations { 0 }, locks { 0 };

    void* countedAllocation (std::size_t size) noexcept
    {
        if (insideProcessBlock)
            ++allocations;
        return std::malloc (size == 0 ? 1 : size);
    }

    using LockFunction = int (*) (pthread_mutex_t*);
    LockFunction realLock()
    {
        static const auto function = reinterpret_cast<LockFunction> (::dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        return function;
    }
    const auto resolvedBeforeAnyTest = realLock();
}

void* operator new (std::size_t size)
{
    if (auto* memory = countedAllocation (size))
        return memory;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size) { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation (size); }
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, const std::nothrow_t&) noexcept { std::free (memory); }
void operator delete[] (void* memory, const std::nothrow_t&) noexcept { std::free (memory); }

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (insideProcessBlock)
        ++locks;
    return realLock() (mutex);
}
#endif

namespace
{
    /** A host's play head that runs at 120 bpm from wherever the test puts it. */
    struct RunningPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (120.0);
            info.setPpqPosition (quarterNotes);
            info.setIsPlaying (true);
            return info;
        }
        double quarterNotes = 0.0;
    };
}

class PQ1Realtime : public PQ1Fixture {};

// Pads, MIDI, pad hits, steps and chokes all at once, while another thread
// loads, clears and applies kits: the audio thread neither allocates nor waits.
TEST_F (PQ1Realtime, ProcessBlockNeitherAllocatesNorWaitsOnALock)
{
#if defined (WIREBANK_SANITIZED_BUILD)
    GTEST_SKIP() << "the sanitizers replace the allocation and lock hooks this trap needs";
#else
    for (int pad = 0; pad < 16; ++pad)
        ASSERT_TRUE (processor.engine.loadPadSample (pad, writeWav ("pad" + juce::String (pad) + ".wav", 48000.0, 2, 4800,
                                                                    [pad] (int, int frame) { return 0.3f * (float) std::sin (0.01 * (pad + 1) * frame); })));
    juce::MemoryBlock kit, empty;
    processor.getStateInformation (kit);
    PQ1AudioProcessor().getStateInformation (empty);

    RunningPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (44100.0, 256);
    for (int step = 0; step < 16; ++step)
        processor.sequencer.steps[(size_t) step][(size_t) step].on = true;

    std::atomic<bool> stop { false };
    std::thread kits ([&]
    {
        for (int round = 0; ! stop; ++round)
        {
            processor.engine.clearPadSample (round % 16);
            const auto& state = round % 3 == 0 ? empty : kit;
            processor.setStateInformation (state.getData(), (int) state.getSize());
        }
    });

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 600; ++block)
    {
        midi.clear();
        for (int event = 0; event < 40; ++event)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (block + event) % 41, (juce::uint8) (20 + event * 2)), (event * 37) % 256);
        midi.addEvent (juce::MidiMessage::noteOff (1, 42), 200);
        processor.requestPadHit (block % 16, 0.7f);
        processor.sequencer.enabled = (block / 100) % 2 == 1;

        insideProcessBlock = true;
        processor.processBlock (buffer, midi);
        insideProcessBlock = false;
        playHead.quarterNotes += 256.0 / 44100.0 * 2.0;
    }
    stop = true;
    kits.join();

    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (locks.load(), 0);
    EXPECT_GT (processor.engine.hitCounter.load(), 600);   // it did play
    processor.setPlayHead (nullptr);
#endif
}
