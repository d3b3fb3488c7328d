#pragma once

#include "DrumVoiceProcessor.h"
#include "HiHatVoice.h"

/** TK-1, the hi-hat synthesizer: fourteen parameters, sixteen factory
    presets and one HiHatVoice that every note-on or audition restarts.
    The audio callback and host state are DrumSynthProcessor's. */
class TK1AudioProcessor : public DrumVoiceProcessor<HiHatVoice, 14>
{
public:
    TK1AudioProcessor();
    ~TK1AudioProcessor() override;

    juce::AudioProcessorEditor* createEditor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    /** The parameter IDs in parameter order (the order of Params and of the preset values). */
    static const juce::StringArray& parameterIds();

    /** The current parameter values as a voice's settings; any thread. */
    HiHatVoice::Params buildParamsSnapshot() const override;

    // The editor-facing names of the shared audition and hit feeds.
    std::atomic<int>& pendingAuditions = auditionRequests;
    std::atomic<float>& lastTriggerVelocity = lastVelocity;
    int& editorSeenTriggerCount = lastSeenTriggerCount;

protected:
    void renderVoice (juce::AudioBuffer<float>&, int start, int count) noexcept override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TK1AudioProcessor)
};
