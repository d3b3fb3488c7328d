/*
 * Runs the first channel through a queue and copies the result to every channel of the buffer, so
 * the sound arrives as late as the latency told to the host. reset() fills the queue and
 * processBlock() keeps its length, so reset() has to run before the first block for the delay to
 * exist; prepareToPlay() only counts its calls.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <deque>

/** A plug-in that delays what it gets by its reported latency; as the
    instrument it also turns each note-on into a 1.0 impulse at the
    note's sample (before the delay). */
class DelayingInstance final : public juce::AudioPluginInstance
{
public:
    DelayingInstance (int latency, bool instrument)
        : juce::AudioPluginInstance (BusesProperties()
                                         .withInput ("In", juce::AudioChannelSet::stereo(), true)
                                         .withOutput ("Out", juce::AudioChannelSet::stereo(), true)),
          delay (latency), isInstrument (instrument)
    {
        setLatencySamples (latency);
    }

    void fillInPluginDescription (juce::PluginDescription&) const override {}
    const juce::String getName() const override { return "Delaying"; }
    void prepareToPlay (double, int) override { ++prepared; }
    void releaseResources() override {}
    void reset() override { line.assign ((size_t) delay, 0.0f); }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        ++blocks;

        /* The impulse replaces the input sample instead of adding to it, and goes in before the
           delay loop: a note-on at sample 5 with a latency of 64 comes out at sample 69. */
        if (isInstrument)
            for (const auto metadata : midi)
                if (metadata.getMessage().isNoteOn())
                    buffer.setSample (0, metadata.samplePosition, 1.0f);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            /* Pushing before reading keeps front() valid even with an empty queue, where the
               sample passes straight through. With a delay of 2 the queue starts as 0, 0, so
               inputs a, b, c give 0, 0, a. */
            line.push_back (buffer.getSample (0, i));
            const float out = line.front();
            line.pop_front();

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, out);
        }
    }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return isInstrument; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    int prepared = 0, blocks = 0;

private:
    int delay;
    bool isInstrument;
    std::deque<float> line;
};
