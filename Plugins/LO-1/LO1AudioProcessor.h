#pragma once

#include "BassVoice.h"
#include "Keyboard/OnScreenKeyboardState.h"
#include "TablePresets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** LO-1, a monophonic bass synthesizer: one BassVoice played from MIDI, the
    on-screen keyboard and the editor's AUDITION button, fifteen parameters,
    sixteen factory presets and user presets, and the output feed its scope shows.

    processBlock runs on the host's audio thread; construction, prepareToPlay,
    the host state and the editor on host and message threads. The editor and
    the audio thread meet only through the atomics below. */
class LO1AudioProcessor : public juce::AudioProcessor
{
public:
    LO1AudioProcessor();
    ~LO1AudioProcessor() override;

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

    static constexpr int auditionNote = 36;
    static constexpr int scopeBufferSize = 8192;

    juce::AudioProcessorValueTreeState apvts;
    PresetManager presetManager;
    OnScreenKeyboardState keyboardState;
    BassVoice voice;

    // AUDITION: the editor stores the velocity, then counts a press; a release sets the flag.
    std::atomic<int> auditionRequests { 0 };
    std::atomic<float> auditionVelocity { 0.95f };
    std::atomic<bool> auditionRelease { false };

    // The output, one value per rendered sample; scopeWritePos is the newest slot.
    std::array<std::atomic<float>, scopeBufferSize> scopeBuffer {};
    std::atomic<int> scopeWritePos { 0 };
    std::atomic<int> noteOnCount { 0 };
    int noteOnCountSeen = 0;   ///< the editor timer's own

private:
    BassVoice::Params readParameters() const noexcept;
    void renderAndFeed (juce::AudioBuffer<float>&, int startSample, int endSample) noexcept;

    bool auditionHeld = false;   ///< audio thread only
    std::array<std::atomic<float>*, 15> parameterValues {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LO1AudioProcessor)
};
