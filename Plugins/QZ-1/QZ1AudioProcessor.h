#pragma once

#include "VelourBitcrusher.h"
#include "TablePresets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** QZ-1, a bitcrusher: stereo or mono in and out, eight automatable
    parameters ("bypass" is the host's bypass), eleven factory presets and
    user preset files, and two history rings for the editor's scope.

    The host's audio thread runs processBlock (prepareToPlay and
    releaseResources while no block runs); everything else runs on the
    message thread, except setStateInformation, which a host may call on
    another thread (the preset manager hands the news to the message thread). */
class QZ1AudioProcessor : public juce::AudioProcessor
{
public:
    QZ1AudioProcessor();
    ~QZ1AudioProcessor() override;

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
    juce::AudioProcessorParameter* getBypassParameter() const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    juce::AudioProcessorValueTreeState apvts;
    PresetManager presetManager;

    // Channel 0 of the (latency-aligned) dry input and of the finished output,
    // written by the audio thread; scopeWritePos is the next slot to be
    // written, published once per block with release order.
    static constexpr int scopeSize = 4096;
    std::array<std::atomic<float>, scopeSize> scopeInput {}, scopeOutput {};
    std::atomic<int> scopeWritePos { 0 };

    // Raw parameter values, looked up once.
    std::atomic<float>* driveParam = nullptr;
    std::atomic<float>* bitsParam = nullptr;
    std::atomic<float>* rateParam = nullptr;
    std::atomic<float>* ditherParam = nullptr;
    std::atomic<float>* toneParam = nullptr;
    std::atomic<float>* mixParam = nullptr;
    std::atomic<float>* outputParam = nullptr;
    std::atomic<float>* bypassParam = nullptr;

private:
    void processPiece (juce::AudioBuffer<float>&, int start, int length, int outputs);
    /** One channel's dry copy: the ring's delayLength samples, then the input's;
        the ring keeps the input's last ones (dryDelayPosition is moved on by the caller). */
    void delayDry (const float* input, float* dry, float* ring, int delayLength, int length) const noexcept;
    void publishScope (const juce::AudioBuffer<float>&, int start, int length, int inputs, int outputs) noexcept;
    void addFactoryPresets();

    VelourBitcrusher bitcrusher;

    // The dry signal, delayed by the wet path's latency so that every mix and
    // the bypass stay in time with the latency the host compensates.
    juce::AudioBuffer<float> dryBuffer;
    juce::AudioBuffer<float> dryDelay;
    int dryDelayPosition = 0;
    int preparedBlockSize = 0;

    juce::SmoothedValue<float> mixSmoothed, outputGainSmoothed, activeSmoothed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QZ1AudioProcessor)
};
