#pragma once

#include "SW1FilterEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** SW-1, an auto filter: stereo or mono in and out, thirteen automatable
    parameters, host state = the parameter tree alone. Presets belong to
    the editor. The host's audio thread runs processBlock (prepareToPlay
    while no block runs); the six display values go to the editor's
    visualiser through atomics, published once per block. */
class SW1AudioProcessor : public juce::AudioProcessor
{
public:
    SW1AudioProcessor();
    ~SW1AudioProcessor() override;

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
    /** "1.20 kHz" from 1000 Hz on, "440.0 Hz" below. */
    static juce::String formatCutoffText (float hertz, int maximumLength);

    juce::AudioProcessorValueTreeState apvts;

    // Written by processBlock at the end of each block (release), read by the visualiser.
    std::atomic<float> currentCutoff { 1000.0f };
    std::atomic<float> currentResonance { 0.3f };
    std::atomic<float> currentEnvelope { 0.0f };
    std::atomic<float> currentLfo { 0.0f };
    std::atomic<int> currentFilterType { 0 };
    std::atomic<int> currentSlope { 0 };

private:
    SW1FilterEngine::Settings readSettings() const noexcept;

    struct ParameterValues
    {
        std::atomic<float>* cutoff = nullptr;
        std::atomic<float>* resonance = nullptr;
        std::atomic<float>* drive = nullptr;
        std::atomic<float>* filterType = nullptr;
        std::atomic<float>* slope = nullptr;
        std::atomic<float>* lfoRate = nullptr;
        std::atomic<float>* lfoDepth = nullptr;
        std::atomic<float>* lfoShape = nullptr;
        std::atomic<float>* envAmount = nullptr;
        std::atomic<float>* envAttack = nullptr;
        std::atomic<float>* envRelease = nullptr;
        std::atomic<float>* mix = nullptr;
        std::atomic<float>* output = nullptr;
    } values;

    SW1FilterEngine engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SW1AudioProcessor)
};
