#pragma once

#include "ArpEngine.h"
#include "ArpRenderer.h"
#include "PatternManager.h"
#include "PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The RIF-1 arpeggiator as the host sees it: MIDI in and out, stereo audio
    passed through, no host parameters, a host state holding the preset tree.
    The host's audio thread runs processBlock; the editor, the presets and the
    pattern library write the engine's settings on the message thread. */
class RIF1AudioProcessor final : public juce::AudioProcessor
{
public:
    RIF1AudioProcessor();
    ~RIF1AudioProcessor() override;

    const juce::String getName() const override { return "RIF-1"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The room reserved in each of the two output buffers. */
    static constexpr int outputBufferBytes = 64 * 1024;

    RIF1::ArpEngine engine;
    RIF1::PatternManager patternManager { engine };
    RIF1::PresetManager presetManager { engine, patternManager };

private:
    /** Makes outputMidi one of the two reserved buffers again and returns its room. */
    int claimReservedOutput() noexcept;
    void reserveOutputBuffers();

    RIF1::ArpRenderer renderer { engine };
    juce::MidiBuffer outputMidi;
    /** The output is swapped with the host's buffer; the host hands our storage
        back with its next block. The second reserved buffer stands in while the
        host still holds the first. */
    juce::MidiBuffer spareOutputMidi;
    const juce::uint8* reservedStorage[2] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RIF1AudioProcessor)
};
