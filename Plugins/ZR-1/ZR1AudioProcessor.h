#pragma once

#include "DrumVoiceProcessor.h"
#include "SnareVoice.h"

/** ZR-1, the snare synthesizer: thirteen parameters, sixteen factory presets
    and one SnareVoice that every note-on or audition restarts; every output
    channel carries the same mono hit. The audio callback and host state are
    DrumSynthProcessor's, the voice's upkeep DrumVoiceProcessor's. */
class ZR1AudioProcessor : public DrumVoiceProcessor<SnareVoice, 13>
{
public:
    ZR1AudioProcessor();
    ~ZR1AudioProcessor() override;

    juce::AudioProcessorEditor* createEditor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    static const juce::StringArray& parameterIds();

    /** The current parameter values as a voice's settings; any thread. */
    SnareVoice::Params buildParamsSnapshot() const override;

protected:
    void renderVoice (juce::AudioBuffer<float>&, int start, int count) noexcept override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZR1AudioProcessor)
};
