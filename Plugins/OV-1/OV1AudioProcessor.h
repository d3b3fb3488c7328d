#pragma once

#include "VelourPadSynth.h"
#include "Keyboard/OnScreenKeyboardState.h"
#include "XmlPresets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** OV-1, a sixteen-voice pad synthesizer: the plug-in frame, its fifteen
    parameters, the host state, the factory and user presets and the audio
    callback that plays VelourPadSynth from MIDI and the on-screen keyboard.

    processBlock runs on the host's audio thread; construction, preparation
    and the host state on host threads; the preset lists on the message thread
    (they are built in the constructor and never rebuilt by preparation). */
class OV1AudioProcessor : public juce::AudioProcessor, private juce::AudioProcessorValueTreeState::Listener
{
public:
    OV1AudioProcessor();
    ~OV1AudioProcessor() override;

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
    static const juce::StringArray parameterIds;

    /** Reads the fifteen parameters into the engine's snapshot and applies it. */
    void updateAllParameters();

    juce::AudioProcessorValueTreeState apvts;
    OnScreenKeyboardState keyboardState;
    VelourPadSynth synth;
    PresetManager presetManager;
    std::atomic<bool> parametersChanged { true };

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    std::array<std::atomic<float>*, 15> parameterValues {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OV1AudioProcessor)
};
