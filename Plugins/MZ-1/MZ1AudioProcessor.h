#pragma once

#include "VelourReverb.h"
#include "XmlPresets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** MZ-1, an algorithmic reverb: its buses, its eleven parameters, its host
    state, the engine and the preset store.

    A parameter change from any thread only raises parametersChanged; the next
    block copies every value into the engine. The host's audio thread runs
    processBlock (prepareToPlay and releaseResources while no block runs);
    the preset store and the editor run on the message thread. */
class MZ1AudioProcessor : public juce::AudioProcessor,
                          private juce::AudioProcessorValueTreeState::Listener
{
public:
    MZ1AudioProcessor();
    ~MZ1AudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** The parameter IDs in layout order. */
    static const juce::StringArray& parameterIds();

    juce::AudioProcessorValueTreeState apvts;
    VelourReverb reverb;
    PresetManager presetManager;

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void updateAllParameters() noexcept;

    std::atomic<bool> parametersChanged { true };
    std::array<std::atomic<float>*, 11> rawValues {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MZ1AudioProcessor)
};
