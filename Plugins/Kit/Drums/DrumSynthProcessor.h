#pragma once

#include "TablePresets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <initializer_list>

/** What the hi-hat, snare and kick synthesizers share: a MIDI instrument with
    one stereo (or mono) output and a single voice that restarts on every
    note-on of any note and channel, the parameter tree with its factory and
    user presets, the host state, and the atomics through which the editor
    asks for an audition and learns of hits.

    processBlock runs on the host's audio thread, takes no lock and allocates
    nothing; it reads parameters only when a hit starts. The derived class
    supplies the voice: startVoice, renderVoice, prepareVoice and resetVoice,
    all called on the audio thread (prepare and reset also from
    prepareToPlay and releaseResources). */
class DrumSynthProcessor : public juce::AudioProcessor
{
public:
    struct Identity
    {
        juce::String name;                   ///< "TK-1"
        juce::Identifier stateType;          ///< "TK1State"
        PresetManager::Format presetFormat;  ///< folder "TK-1", extension ".tk1preset"
    };

    DrumSynthProcessor (Identity, juce::AudioProcessorValueTreeState::ParameterLayout);
    ~DrumSynthProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    /** Appends one factory preset: the n-th value goes to the n-th ID, each in
        its parameter's own unit (output in dB). */
    void addFactoryPreset (const juce::String& name, const juce::StringArray& parameterIds, std::initializer_list<float> values);

    /** The plain value of a parameter, or the fallback when the tree has none. Any thread. */
    float readParameter (const std::atomic<float>* raw, float fallback) const noexcept;

    /** 10^(dB / 20), or 0 at -100 dB and below. */
    static float decibelsToGain (float decibels) noexcept;

    juce::AudioProcessorValueTreeState apvts;
    PresetManager presetManager;

    // Editor -> audio thread: the editor stores the velocity, then adds a request
    // (both release). A block plays one hit however many requests queued.
    std::atomic<int> auditionRequests { 0 };
    std::atomic<float> auditionVelocity { 1.0f };

    // Audio thread -> editor: the velocity is stored before the count grows
    // (release), so an acquire load of the count sees the velocity of that hit.
    std::atomic<int> triggerCount { 0 };
    std::atomic<float> lastVelocity { 1.0f };

    /** The count the editor has shown; only the editor's timer touches it, and
        it outlives the editor so hits while it was closed flash once on reopening. */
    int lastSeenTriggerCount = 0;

protected:
    /** Starts a hit with a fresh parameter snapshot; velocity already limited. */
    virtual void startVoice (float velocity) noexcept = 0;
    /** Adds the voice's next samples to [start, start + count) of the cleared buffer. */
    virtual void renderVoice (juce::AudioBuffer<float>&, int start, int count) noexcept = 0;
    virtual void prepareVoice (double sampleRate) noexcept = 0;
    virtual void resetVoice() noexcept = 0;

    /** Finishes construction: factory presets are registered by now. */
    void finishPresetSetup();

private:
    void hit (float velocity) noexcept;

    const Identity identity;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumSynthProcessor)
};
