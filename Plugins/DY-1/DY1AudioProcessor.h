#pragma once

#include "DY1CompressorEngine.h"
#include "PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** DY-1, a stereo compressor with an external side-chain input: its buses,
    its fourteen automatable parameters, its host state and its meters.

    The host's audio thread runs processBlock (prepareToPlay while no block
    runs); the editor and the preset manager run on the message thread. The
    meter values reach the editor through the four atomics. */
class DY1AudioProcessor : public juce::AudioProcessor
{
public:
    DY1AudioProcessor();
    ~DY1AudioProcessor() override;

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

    juce::AudioProcessorValueTreeState apvts;
    PresetManager presetManager;

    // Published by the audio thread once per block, read by the editor's timer.
    std::atomic<float> gainReductionDb { 0.0f };
    std::atomic<float> inputLevelDb { -60.0f };
    std::atomic<float> outputLevelDb { -60.0f };
    std::atomic<bool> sidechainActive { false };

private:
    static BusesProperties createBuses();
    DY1CompressorEngine::Settings readSettings() const noexcept;
    bool isSidechainEnabled() const;

    DY1CompressorEngine engine;

    // The parameters' atomic raw values, looked up once.
    struct ParameterValues
    {
        std::atomic<float>* threshold = nullptr;
        std::atomic<float>* ratio = nullptr;
        std::atomic<float>* attack = nullptr;
        std::atomic<float>* release = nullptr;
        std::atomic<float>* knee = nullptr;
        std::atomic<float>* makeup = nullptr;
        std::atomic<float>* mix = nullptr;
        std::atomic<float>* detector = nullptr;
        std::atomic<float>* stereoLink = nullptr;
        std::atomic<float>* autoRelease = nullptr;
        std::atomic<float>* extSc = nullptr;
        std::atomic<float>* scHpf = nullptr;
        std::atomic<float>* scListen = nullptr;
        std::atomic<float>* bypass = nullptr;
    } values;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DY1AudioProcessor)
};
