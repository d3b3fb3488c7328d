#pragma once

#include "Support/TestArtifacts.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

/** What the in-process tests of Wirebank's instruments share: offline
    rendering with MIDI at absolute sample times, a stand-in audio thread for
    display tests, and screenshots. Include from a plug-in's test. */
namespace InstrumentTesting
{
    struct Event
    {
        int sample;
        juce::MidiMessage message;
    };

    inline Event on (int sample, int note, int velocity = 127) { return { sample, juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity) }; }
    inline Event off (int sample, int note) { return { sample, juce::MidiMessage::noteOff (1, note) }; }

    /** Sets a parameter of the processor's tree to a value in its own units. */
    template <typename Processor>
    void set (Processor& processor, const char* parameterId, float value)
    {
        auto* parameter = processor.apvts.getParameter (parameterId);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** A parameter's value in its own units, as the audio thread reads it. */
    template <typename Processor>
    float valueOf (Processor& processor, const char* parameterId)
    {
        return processor.apvts.getRawParameterValue (parameterId)->load();
    }

    inline juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    inline void restore (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    /** True when both channels carry the same samples and something sounds. */
    inline ::testing::AssertionResult channelsAreIdentical (const juce::AudioBuffer<float>& audio)
    {
        if (audio.getMagnitude (0, 0, audio.getNumSamples()) < 1.0e-4f)
            return ::testing::AssertionFailure() << "silent";
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (audio.getSample (0, i) != audio.getSample (1, i))
                return ::testing::AssertionFailure() << "channels differ at sample " << i;
        return ::testing::AssertionSuccess();
    }

    /** Heap allocations made by processBlock over the given number of 512-sample
        blocks (after one block outside the count); fillMidi (block, midi) gives
        each block its events and may change parameters (outside the count).
        Needs Support/AllocationCounter.cpp in the test executable. */
    template <typename Counter, typename FillMidi>
    std::size_t allocationsDuringBlocks (juce::AudioProcessor& processor, int blocks, FillMidi&& fillMidi)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        processor.processBlock (buffer, midi);

        std::size_t allocations = 0;
        for (int block = 0; block < blocks; ++block)
        {
            midi.clear();
            fillMidi (block, midi);
            Counter counting;
            processor.processBlock (buffer, midi);
            allocations += counting.count();
        }
        return allocations;
    }

    /** Renders totalSamples of an already prepared processor in blocks, each
        event at its offset in the block that holds it; beforeBlock runs before
        each block with the block's first sample. Returns the stereo result. */
    inline juce::AudioBuffer<float> renderPrepared (juce::AudioProcessor& processor, int totalSamples, const std::vector<Event>& events,
                                                    int blockSize = 512, const std::function<void (int)>& beforeBlock = {})
    {
        juce::AudioBuffer<float> result (2, totalSamples);
        juce::AudioBuffer<float> block (2, blockSize);
        for (int start = 0; start < totalSamples; start += blockSize)
        {
            if (beforeBlock)
                beforeBlock (start);
            const auto length = juce::jmin (blockSize, totalSamples - start);
            block.setSize (2, length, false, false, true);
            juce::MidiBuffer midi;
            for (const auto& event : events)
                if (event.sample >= start && event.sample < start + length)
                    midi.addEvent (event.message, event.sample - start);
            processor.processBlock (block, midi);
            for (int channel = 0; channel < 2; ++channel)
                result.copyFrom (channel, start, block, channel, 0, length);
        }
        return result;
    }

    /** Plays blocks with a new note every notesEvery blocks on a thread of its
        own until destroyed, standing in for the host's audio thread. */
    class AudioThreadStandIn
    {
    public:
        AudioThreadStandIn (juce::AudioProcessor& processor, int notesEvery, int lowestNote)
            : thread ([this, &processor, notesEvery, lowestNote]
              {
                  juce::AudioBuffer<float> buffer (2, 512);
                  for (int block = 0; ! stop; ++block)
                  {
                      juce::MidiBuffer midi;
                      if (block % notesEvery == 0)
                          midi.addEvent (juce::MidiMessage::noteOn (1, lowestNote + block % 24, 0.9f), 7);
                      processor.processBlock (buffer, midi);
                  }
              })
        {
        }

        ~AudioThreadStandIn()
        {
            stop = true;
            thread.join();
        }

    private:
        std::atomic<bool> stop { false };
        std::thread thread;
    };

    /** Writes the component's picture into the test artifacts folder. */
    inline void saveScreenshot (juce::Component& component, const char* fileName)
    {
        const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
        ASSERT_TRUE (getTestArtifactsFolder().createDirectory().wasOk());
        const auto file = getTestArtifactsFolder().getChildFile (fileName);
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
}
