#pragma once

#include "LimiterEngine.h"
#include "PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The CG-1 look-ahead limiter as the host sees it: stereo (or mono) in and
    out, ten automatable parameters, a host state holding the parameter tree,
    a latency of its 5 ms look-ahead, and the preset manager. The host's audio
    thread runs processBlock; the editor reads the published meters. */
class CG1AudioProcessor final : public juce::AudioProcessor
{
public:
    CG1AudioProcessor();
    ~CG1AudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override { return "CG-1"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The settings of the parameters as they stand (atomic loads). */
    CG1::LimiterSettings readSettings() const noexcept;

    juce::AudioProcessorValueTreeState apvts;
    /** Meters and scope histories, written by the audio thread only. */
    CG1::LimiterMeters meters;
    std::unique_ptr<CG1::PresetManager> presetManager;

private:
    CG1::LimiterEngine engine;

    std::atomic<float>* thresholdParam = nullptr;
    std::atomic<float>* ceilingParam = nullptr;
    std::atomic<float>* releaseParam = nullptr;
    std::atomic<float>* kneeParam = nullptr;
    std::atomic<float>* inGainParam = nullptr;
    std::atomic<float>* outGainParam = nullptr;
    std::atomic<float>* lookaheadParam = nullptr;
    std::atomic<float>* autoReleaseParam = nullptr;
    std::atomic<float>* stereoLinkParam = nullptr;
    std::atomic<float>* bypassParam = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CG1AudioProcessor)
};
