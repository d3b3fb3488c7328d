#pragma once

#include "DrumSynthProcessor.h"
#include "SnareVoice.h"

#include <array>

/** ZR-1, the snare synthesizer: thirteen parameters, sixteen factory presets
    and one SnareVoice that every note-on or audition restarts; every output
    channel carries the same mono hit. The audio callback and host state are
    DrumSynthProcessor's. */
class ZR1AudioProcessor : public DrumSynthProcessor
{
public:
    ZR1AudioProcessor();
    ~ZR1AudioProcessor() override;

    juce::AudioProcessorEditor* createEditor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    static const juce::StringArray& parameterIds();

    /** The current parameter values as a voice's settings; any thread. */
    SnareVoice::Params buildParamsSnapshot() const;

protected:
    void startVoice (float velocity) noexcept override;
    void renderVoice (juce::AudioBuffer<float>&, int start, int count) noexcept override;
    void prepareVoice (double sampleRate) noexcept override;
    void resetVoice() noexcept override;

private:
    SnareVoice voice;
    std::array<std::atomic<float>*, 13> rawParams {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZR1AudioProcessor)
};
