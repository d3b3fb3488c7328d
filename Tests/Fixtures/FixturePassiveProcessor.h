/*
 * Answers the methods a JUCE processor must implement with empty bodies or fixed values, so a
 * derived fixture overrides just the ones it is about. processBlock leaves the buffer as it came,
 * which with the default stereo buses passes the input through unchanged. Saving adds nothing to
 * the block and restoring ignores its data.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A stereo plug-in that does nothing: the base of the fixtures whose only
    point is how they misbehave when made or when their state is touched. */
class FixturePassiveProcessor : public juce::AudioProcessor
{
public:
    /* A derived class with other buses passes them here, because JUCE takes the bus layout in the
       base constructor. */
    explicit FixturePassiveProcessor (const BusesProperties& buses = BusesProperties()
                                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
        : juce::AudioProcessor (buses)
    {
    }

    const juce::String getName() const override { return JucePlugin_Name; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    /* One program without a name rather than none, since some hosts do not cope with a count of
       zero. */
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
