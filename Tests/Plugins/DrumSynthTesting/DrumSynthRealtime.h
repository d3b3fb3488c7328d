/*
 * Counts the allocations and locks made inside processBlock while a second thread writes
 * parameters and state to the same processor. The trap's scope covers that call alone, so filling
 * the MIDI buffer is not counted. The counters are read once the host thread has been joined.
 */
#pragma once

#include "Plugins/DrumSynthTesting/AudioThreadTrap.h"
#include "Support/TemporaryHome.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <thread>

/** A drum synthesizer's processBlock under the audio-thread trap: notes at
    many offsets and velocities, auditions, and a host thread that automates
    every parameter and restores states all the while. No allocation, no
    blocking lock. */
template <typename Processor>
void expectProcessBlockNeitherAllocatesNorWaits()
{
    if (! AudioThreadTrap::available)
        GTEST_SKIP() << "the sanitizers replace the allocation and lock hooks this trap needs";

    ScopedTemporaryHome home;
    Processor processor;
    processor.prepareToPlay (44100.0, 256);
    juce::MemoryBlock initial;
    processor.getStateInformation (initial);

    std::atomic<bool> stop { false };
    std::thread host ([&]
    {
        // The fixed seed repeats the same sequence of parameter values on every run.
        juce::Random random (7);
        for (int round = 0; ! stop; ++round)
        {
            for (auto* parameter : processor.getParameters())
                parameter->setValueNotifyingHost (random.nextFloat());
            if (round % 4 == 0)
                processor.setStateInformation (initial.getData(), (int) initial.getSize());
        }
    });

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 600; ++block)
    {
        midi.clear();
        // Velocities stay within 1 to 127, so none turns into a note-off, and offsets run from 0
        // to 217. Block 1, event 2 has velocity 72 at sample 62.
        for (int event = 0; event < 8; ++event)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + event, (juce::uint8) (1 + (block * 13 + event * 29) % 127)), (event * 31) % 256);
        midi.addEvent (juce::MidiMessage::noteOff (1, 36), 250);
        processor.auditionVelocity.store (0.8f, std::memory_order_release);
        processor.auditionRequests.fetch_add (1, std::memory_order_release);

        const AudioThreadTrap::Scope audioThread;
        processor.processBlock (buffer, midi);
    }
    stop = true;
    host.join();

    EXPECT_EQ (AudioThreadTrap::allocations.load(), 0);
    EXPECT_EQ (AudioThreadTrap::locks.load(), 0);
    // At least one trigger for each block.
    EXPECT_GE (processor.triggerCount.load(), 600);   // it did play
}
