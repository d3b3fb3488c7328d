#pragma once

#include "GranularEngine.h"
#include "Keyboard/OnScreenKeyboardState.h"
#include "XmlPresets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** NB-1, a granular synthesizer: eight note voices playing grains of six
    synthesised source tables, twenty parameters, the host state and the
    factory and user presets.

    processBlock runs on the host's audio thread; construction, preparation
    and the host state on host threads. The preset lists are built in the
    constructor and only the message thread rescans them afterwards. */
class NB1AudioProcessor : public juce::AudioProcessor, private juce::AudioProcessorValueTreeState::Listener
{
public:
    NB1AudioProcessor();
    ~NB1AudioProcessor() override;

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
    /** The twenty parameter IDs in layout order. */
    static const juce::StringArray parameterIds;

    /** Copies every parameter into the engine's snapshot and derives the effect settings. */
    void updateAllParameters();

    juce::AudioProcessorValueTreeState apvts;
    OnScreenKeyboardState keyboardState;
    GranularEngine engine;
    PresetManager presetManager;
    std::atomic<bool> parametersDirty { true };

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    std::array<std::atomic<float>*, 20> parameterValues {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NB1AudioProcessor)
};
