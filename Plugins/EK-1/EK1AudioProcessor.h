#pragma once

#include "DelayEngine.h"
#include "PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** EK-1, a tempo-synchronisable stereo delay: its buses, its eighteen
    parameters, its host state and the engine it drives.

    The host's audio thread runs processBlock (prepareToPlay and
    releaseResources while no block runs); state calls and the editor run off
    the audio thread. processBlock reads the parameters' atomics once per block
    and never touches the preset manager. */
class EK1AudioProcessor : public juce::AudioProcessor
{
public:
    EK1AudioProcessor();
    ~EK1AudioProcessor() override;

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

    /** The values processBlock would use now (tempo: the last the host gave). */
    DelaySettings readSettings() const noexcept;

    const DelayDisplayState& getDisplayState() const noexcept { return engine.display; }

    juce::AudioProcessorValueTreeState apvts;

private:
    DelayEngine engine;

public:
    std::unique_ptr<PresetManager> presetManager;

private:
    double lastBpm = 120.0;   // audio thread only

    struct ParameterValues
    {
        std::atomic<float>* inGain = nullptr;
        std::atomic<float>* outGain = nullptr;
        std::atomic<float>* timeL = nullptr;
        std::atomic<float>* timeR = nullptr;
        std::atomic<float>* linkTimes = nullptr;
        std::atomic<float>* sync = nullptr;
        std::atomic<float>* divisionL = nullptr;
        std::atomic<float>* divisionR = nullptr;
        std::atomic<float>* feedback = nullptr;
        std::atomic<float>* crossfeed = nullptr;
        std::atomic<float>* highCut = nullptr;
        std::atomic<float>* lowCut = nullptr;
        std::atomic<float>* modRate = nullptr;
        std::atomic<float>* modDepth = nullptr;
        std::atomic<float>* drive = nullptr;
        std::atomic<float>* width = nullptr;
        std::atomic<float>* ducking = nullptr;
        std::atomic<float>* mix = nullptr;
    } values;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EK1AudioProcessor)
};
