/*
 * Keeps the gain in a parameter tree, from which the audio callback reads it through an atomic
 * pointer and smooths every change. The program index lives beside the tree and joins it when the
 * state is saved. Moving the gain leaves the program index alone, so the two need not match.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A stereo gain with one automatable parameter ("gain", linear 0..2), a
    program list of three and a state that round-trips through the host. */
class FixtureGainProcessor final : public juce::AudioProcessor
{
public:
    FixtureGainProcessor();

    const juce::String getName() const override { return JucePlugin_Name; }

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    juce::AudioProcessorValueTreeState state;
    /* Points into state, which owns the value; null until the constructor body fetches it. */
    std::atomic<float>* gain = nullptr;
    juce::SmoothedValue<float> smoothedGain;
    /* Kept within the program list: setCurrentProgram ignores a bad index, setStateInformation
       clamps it. */
    int currentProgram = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FixtureGainProcessor)
};
