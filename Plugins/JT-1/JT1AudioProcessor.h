/*
 * Declares the object that JUCE's plug-in wrapper drives and that owns the parameter tree, the
 * engine and the preset list. The editor works directly on these three public members.
 */
#pragma once

#include "FlangerPhaserEngine.h"
#include "PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** JT-1, a flanger/phaser: stereo or mono in and out, twelve automatable
    parameters ("bypass" an ordinary one), host state = the parameter tree.
    The host's audio thread runs processBlock (prepareToPlay and
    releaseResources while no block runs); the editor reads the engine's
    display values. */
class JT1AudioProcessor : public juce::AudioProcessor
{
public:
    JT1AudioProcessor();
    ~JT1AudioProcessor() override;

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

    /* Static because the constructor passes its result to apvts while the processor itself is
       still being built. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void pullParametersToEngine() noexcept;

    /* Must stay declared before presetManager, which is constructed with a reference to it;
       members are destroyed in reverse order, so the reference holds until the manager is gone. */
    juce::AudioProcessorValueTreeState apvts;
    FlangerPhaserEngine engine;
    PresetManager presetManager;

private:
    /* Not owned: these point into apvts and are set once, in the constructor. They hold plain
       values, not normalised ones: a choice is its index, a percentage runs to 100 and bypass is 0
       or 1. */
    std::atomic<float>* modeParam = nullptr;
    std::atomic<float>* lfoShapeParam = nullptr;
    std::atomic<float>* stagesParam = nullptr;
    std::atomic<float>* rateParam = nullptr;
    std::atomic<float>* depthParam = nullptr;
    std::atomic<float>* manualParam = nullptr;
    std::atomic<float>* feedbackParam = nullptr;
    std::atomic<float>* mixParam = nullptr;
    std::atomic<float>* widthParam = nullptr;
    std::atomic<float>* toneParam = nullptr;
    std::atomic<float>* gainParam = nullptr;
    std::atomic<float>* bypassParam = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JT1AudioProcessor)
};
