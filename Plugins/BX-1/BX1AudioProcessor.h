#pragma once

#include "DrumSynthProcessor.h"
#include "KickVoice.h"

#include <array>

/** BX-1, the kick synthesizer: twelve parameters, fifteen factory presets
    and one KickVoice that every note-on or audition restarts; every output
    channel carries the same mono hit. The audio callback and host state are
    DrumSynthProcessor's. */
class BX1AudioProcessor : public DrumSynthProcessor
{
public:
    BX1AudioProcessor();
    ~BX1AudioProcessor() override;

    juce::AudioProcessorEditor* createEditor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    static const juce::StringArray& parameterIds();

    /** The current parameter values as a voice's settings; any thread. */
    KickVoice::Params buildParamsSnapshot() const;

protected:
    void startVoice (float velocity) noexcept override;
    void renderVoice (juce::AudioBuffer<float>&, int start, int count) noexcept override;
    void prepareVoice (double sampleRate) noexcept override;
    void resetVoice() noexcept override;

private:
    KickVoice voice;
    std::array<std::atomic<float>*, 12> rawParams {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BX1AudioProcessor)
};
