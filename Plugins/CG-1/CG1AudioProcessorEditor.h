#pragma once

#include "CG1AudioProcessor.h"
#include "ElegantDarkLookAndFeel.h"
#include "LabeledKnob.h"
#include "LevelMeter.h"
#include "LimiterScope.h"
#include "PresetBar.h"

/** The CG-1 window (940 x 560, fixed): header, preset bar, limiter-activity
    scope, six knobs, four switches and five meters. Message thread only; the
    meters and the scope read the processor's published atomics on their own
    timers. */
class CG1AudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    static constexpr int editorWidth = 940;
    static constexpr int editorHeight = 560;

    explicit CG1AudioProcessorEditor (CG1AudioProcessor&);
    ~CG1AudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    CG1::PresetBar& getPresetBar() noexcept { return presetBar; }
    CG1::LevelMeter& getGainReductionMeter() noexcept { return gainReductionMeter; }
    CG1::LimiterScope& getScope() noexcept { return scope; }
    juce::ToggleButton& getBypassButton() noexcept { return bypassButton; }
    CG1::LabeledKnob& getThresholdKnob() noexcept { return thresholdKnob; }

private:
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    ElegantDarkLookAndFeel lookAndFeel;

    CG1::PresetBar presetBar;
    CG1::LabeledKnob thresholdKnob, ceilingKnob, releaseKnob, kneeKnob, inGainKnob, outGainKnob;
    juce::ToggleButton lookaheadButton { "Lookahead" }, autoReleaseButton { "Auto Release" },
                       stereoLinkButton { "Stereo Link" }, bypassButton { "Bypass" };
    std::unique_ptr<ButtonAttachment> lookaheadAttachment, autoReleaseAttachment, stereoLinkAttachment, bypassAttachment;
    CG1::LevelMeter inputMeterL, inputMeterR, outputMeterL, outputMeterR, gainReductionMeter;
    CG1::LimiterScope scope;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CG1AudioProcessorEditor)
};
