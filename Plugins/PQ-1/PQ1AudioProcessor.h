#pragma once

#include "PQ1PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** PQ-1, the sample-pad drum machine: 16 pads played by 32 voices from the
    host's MIDI, the editor's pad hits and the 16 x 16 step sequencer, with
    chokes, a master gain and a soft clip. It has no host parameters: the kit
    (pads, master gain, sequencer) is its host state.

    processBlock runs on the audio thread, takes no lock and allocates
    nothing; the kit and the editor change pads and sequencer through atomics
    and the engine's sample hand-over. */
class PQ1AudioProcessor : public juce::AudioProcessor
{
public:
    PQ1AudioProcessor();
    ~PQ1AudioProcessor() override;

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

    /** The editor's pad hit: velocity first, then the request (any thread). */
    void requestPadHit (int padIndex, float velocity) noexcept;

    PQ1::SamplerEngine engine;
    PQ1::SequencerState sequencer;
    PQ1::PresetManager presetManager { engine, sequencer };
    std::array<std::atomic<int>, 16> padHitRequests {};
    std::array<std::atomic<float>, 16> padHitVelocity {};

private:
    struct PadEvent
    {
        int sampleOffset, kind, pad;
        float velocity;
        int order;   ///< arrival within the block: events at one sample keep it
    };
    static constexpr int maxEvents = 1024, maxTriggers = 256;

    void applyEvent (const PadEvent&) noexcept;
    void startPad (int padIndex, float velocity) noexcept;

    std::array<PadEvent, maxEvents> events {};
    std::array<PQ1::SequencerState::Trigger, maxTriggers> triggers {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PQ1AudioProcessor)
};
