#pragma once

#include "DrumVoiceProcessor.h"
#include "KickVoice.h"

/** BX-1, the kick synthesizer: twelve parameters, fifteen factory presets
    and one KickVoice that every note-on or audition restarts; every output
    channel carries the same mono hit. The audio callback and host state are
    DrumSynthProcessor's, the voice's upkeep DrumVoiceProcessor's. */
class BX1AudioProcessor : public DrumVoiceProcessor<KickVoice, 12>
{
public:
    BX1AudioProcessor();
    ~BX1AudioProcessor() override;

    juce::AudioProcessorEditor* createEditor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    static const juce::StringArray& parameterIds();

    /** The current parameter values as a voice's settings; any thread. */
    KickVoice::Params buildParamsSnapshot() const override;

protected:
    void renderVoice (juce::AudioBuffer<float>&, int start, int count) noexcept override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BX1AudioProcessor)
};
