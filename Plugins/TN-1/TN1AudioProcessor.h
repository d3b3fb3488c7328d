#pragma once

#include "VelourPitchShifter.h"
#include "XmlPresets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** TN-1, the pitch shifter: stereo or mono in and out, eleven automatable
    parameters, 25 factory presets and the user's XML presets; host state =
    the parameter tree ("PARAMETERS").

    The factory list is built and "Default" made current once, at
    construction: prepareToPlay touches neither parameters nor presets, so a
    state the host restored before preparing stays. The host's audio thread
    runs processBlock; any parameter change only raises parametersChanged,
    which the next block consumes. Preset data belongs to the message thread. */
class TN1AudioProcessor : public juce::AudioProcessor,
                          private juce::AudioProcessorValueTreeState::Listener
{
public:
    TN1AudioProcessor();
    ~TN1AudioProcessor() override;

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

    /** The eleven parameter IDs, in layout order. */
    static const juce::StringArray& parameterIds();

    /** Copies the raw parameter values into the engine's mirrors and applies them. */
    void updateAllParameters() noexcept;

    juce::AudioProcessorValueTreeState apvts;
    VelourPitchShifter pitchShifter;
    PresetManager presetManager;

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    std::atomic<bool> parametersChanged { true };
    std::array<std::atomic<float>*, 11> rawValues {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TN1AudioProcessor)
};
