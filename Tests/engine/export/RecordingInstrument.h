/*
 * Stands in for a hosted synth: every block it is given becomes both a log of the MIDI it carried,
 * stamped with arrangement positions, and audio made from the same messages. processBlock does
 * both in one pass over the samples, while heard() returns a copy of the log under the lock that
 * also guards each append, so a test may read it while another thread renders. The count of held
 * notes and the sine's phase carry over from block to block, so a note may start in one block and
 * end in a later one.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** A plug-in instance made in the test process that records every MIDI
    message it is given, at its position on the arrangement (the block's play
    head position plus the event's offset in the block), and sounds a
    440 Hz sine of amplitude 0.25 while a note is held, so what it heard
    also shows in the rendered audio. */
class RecordingInstrument final : public juce::AudioPluginInstance
{
public:
    struct Heard
    {
        juce::int64 position = 0;
        juce::MidiMessage message;
    };

    RecordingInstrument()
        : juce::AudioPluginInstance (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    std::vector<Heard> heard() const
    {
        const juce::ScopedLock lock (heardLock);
        return log;
    }

    void fillInPluginDescription (juce::PluginDescription& description) const override
    {
        description.name = getName();
        description.pluginFormatName = "Internal";
        description.isInstrument = true;
        description.numInputChannels = 0;
        description.numOutputChannels = 2;
    }

    const juce::String getName() const override { return "Recording Instrument"; }

    void prepareToPlay (double sampleRate, int) override { rate = sampleRate; }
    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        juce::int64 blockStart = 0;

        /* Without a play head, or with one that gives no position or no sample time, the block
           counts as starting at 0 and the stamps are plain offsets into the block. */
        if (auto* head = getPlayHead())
            if (const auto position = head->getPosition())
                blockStart = position->getTimeInSamples().orFallback (0);

        auto events = midi.cbegin();
        const auto end = midi.cend();

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            /* All events due at a sample are taken before that sample is computed, so the tone
               starts on the note's own sample. In a block starting at 4992, an event at offset 8
               is logged at 5000. */
            for (; events != end && (*events).samplePosition <= i; ++events)
            {
                const auto message = (*events).getMessage();

                {
                    const juce::ScopedLock lock (heardLock);
                    log.push_back ({ blockStart + (*events).samplePosition, message });
                }

                /* JUCE counts a note-on of velocity 0 as a note-off here. A note-off with nothing
                   held is ignored, so the count never drops below 0. */
                if (message.isNoteOn())
                    ++held;
                else if (message.isNoteOff() && held > 0)
                    --held;
            }

            const auto value = held > 0 ? 0.25f * (float) std::sin (phase) : 0.0f;
            /* The phase also advances in silence, so a note can begin anywhere in the sine's
               cycle. */
            phase = std::fmod (phase + juce::MathConstants<double>::twoPi * 440.0 / rate, juce::MathConstants<double>::twoPi);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                buffer.setSample (channel, i, value);
        }
    }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    juce::CriticalSection heardLock;
    std::vector<Heard> log;
    double rate = 44100.0;
    double phase = 0.0;
    int held = 0;
};
