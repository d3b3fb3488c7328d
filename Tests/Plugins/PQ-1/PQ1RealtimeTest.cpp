/*
 * Drives processBlock under heavy load while a second thread keeps swapping kits, and counts
 * allocations and blocking locks made inside the call. The trap watches only while its Scope
 * object lives, so setup and event building stay outside it. A separate test confirms that the
 * trap does count what it should, without which a result of zero would prove nothing.
 */
#include "PQ1Fixture.h"

#include "Plugins/DrumSynthTesting/AudioThreadTrap.h"

#include <thread>

namespace
{
    /** A host's play head that runs at 120 bpm from wherever the test puts it. */
    struct RunningPlayHead : juce::AudioPlayHead
    {
        // The position moves only when the test advances quarterNotes, so the song time follows
        // the blocks rendered and not the clock.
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
    if (! AudioThreadTrap::available)
        GTEST_SKIP() << "the sanitizers replace the allocation and lock hooks this trap needs";

    for (int pad = 0; pad < 16; ++pad)
        ASSERT_TRUE (processor.engine.loadPadSample (pad, writeWav ("pad" + juce::String (pad) + ".wav", 48000.0, 2, 4800,
                                                                    [pad] (int, int frame) { return 0.3f * (float) std::sin (0.01 * (pad + 1) * frame); })));
    juce::MemoryBlock kit, empty;
    processor.getStateInformation (kit);
    // A temporary processor that was given no samples supplies the empty kit.
    PQ1AudioProcessor().getStateInformation (empty);

    RunningPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (44100.0, 256);
    // One step on each pad's track, each at a different position, so every step of the pattern has
    // one pad to start.
    for (int step = 0; step < 16; ++step)
        processor.sequencer.steps[(size_t) step][(size_t) step].on = true;

    std::atomic<bool> stop { false };
    std::thread kits ([&]
    {
        // Two rounds in three restore the full kit and the third the empty one, so samples both
        // appear and vanish during playback.
        for (int round = 0; ! stop; ++round)
        {
            processor.engine.clearPadSample (round % 16);
            const auto& state = round % 3 == 2 ? empty : kit;
            processor.setStateInformation (state.getData(), (int) state.getSize());
        }
    });

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // At least 600 blocks, and on until the pads have sounded (a starved kit thread may
    // leave them empty for a while).
    for (int block = 0; block < 600 || (processor.engine.hitCounter.load() <= 100 && block < 50000); ++block)
    {
        midi.clear();
        // Offsets jump about inside the block: event 6 falls at 222 and event 7 at 259 - 256 = 3.
        // Notes range from 36 to 76. Adding events may allocate, so it happens before the trap is
        // set.
        for (int event = 0; event < 40; ++event)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (block + event) % 41, (juce::uint8) (20 + event * 2)), (event * 37) % 256);
        midi.addEvent (juce::MidiMessage::noteOff (1, 42), 200);
        processor.requestPadHit (block % 16, 0.7f);
        processor.sequencer.enabled = (block / 100) % 2 == 1;

        {
            const AudioThreadTrap::Scope audioThread;
            processor.processBlock (buffer, midi);
        }
        // Seconds in a block times two beats a second at 120 bpm, about 0.0116 quarter notes.
        playHead.quarterNotes += 256.0 / 44100.0 * 2.0;
    }
    stop = true;
    kits.join();

    EXPECT_EQ (AudioThreadTrap::allocations.load(), 0);
    EXPECT_EQ (AudioThreadTrap::locks.load(), 0);
    EXPECT_GT (processor.engine.hitCounter.load(), 100);   // it did play
    // The play head is a local that dies before the processor does, so the pointer must not stay
    // behind.
    processor.setPlayHead (nullptr);
}

TEST (AudioThreadTrap, SeesAllocationsAndBlockingLocksButNotTryLocks)
{
    if (! AudioThreadTrap::available)
        GTEST_SKIP() << "the sanitizers replace the allocation and lock hooks this trap needs";

    // The counters are shared by the whole program, so the checks use differences from here.
    const auto allocationsBefore = AudioThreadTrap::allocations.load(), locksBefore = AudioThreadTrap::locks.load();
    juce::CriticalSection lock;
    {
        const AudioThreadTrap::Scope audioThread;
        const juce::ScopedTryLock tried (lock);
        EXPECT_EQ (AudioThreadTrap::locks.load(), locksBefore);
    }
    {
        const AudioThreadTrap::Scope audioThread;
        const juce::ScopedLock held (lock);
        auto text = std::make_unique<juce::String> ("allocated on the audio thread");
        EXPECT_GT (text->length(), 0);
    }
    // A lower bound, because the object and its text can take separate allocations; the lock is
    // taken exactly once.
    EXPECT_GE (AudioThreadTrap::allocations.load(), allocationsBefore + 1);
    EXPECT_EQ (AudioThreadTrap::locks.load(), locksBefore + 1);
}
