#pragma once

#include "DrumEditorStyle.h"
#include "ElegantDarkLookAndFeel.h"
#include "TablePresets/PresetBar.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

/** The editor of a drum synthesizer: header with the preset row and an
    "AUDITION" button, the display (Scope) previewing the current settings,
    and three panels of knobs, one per parameter (DrumEditorStyle).

    Message thread, except parameterChanged, which the host may call on any
    thread and which only sets a flag. A 33 ms timer hands the display a fresh
    parameter snapshot after changes and tells it of new hits.

    Processor: a DrumSynthProcessor with buildParamsSnapshot() returning the
    Scope's `params` type. */
template <typename Processor, typename Scope>
class DrumSynthEditor : public juce::AudioProcessorEditor,
                        public juce::Timer,
                        public juce::AudioProcessorValueTreeState::Listener
{
public:
    struct KnobControl
    {
        juce::Label label;
        juce::Slider slider;
    };

    DrumSynthEditor (Processor& owner, DrumEditorStyle editorStyle)
        : juce::AudioProcessorEditor (owner),
          audioProcessor (owner),
          style (std::move (editorStyle)),
          presetBar (owner.presetManager)
    {
        for (size_t index = 0; index < style.knobs.size(); ++index)
            knobs.push_back (std::make_unique<KnobControl>());

        setLookAndFeel (&lookAndFeel);
        addAndMakeVisible (presetBar);
        addAndMakeVisible (scope);

        auditionButton.setButtonText ("AUDITION");
        auditionButton.onClick = [this] { requestAudition(); };
        addAndMakeVisible (auditionButton);

        for (size_t index = 0; index < knobs.size(); ++index)
        {
            auto& knob = *knobs[index];
            addAndMakeVisible (knob.label);
            addAndMakeVisible (knob.slider);
            style.configureKnob (knob.label, knob.slider, style.knobs[index].caption);
        }

        for (size_t index = 0; index < knobs.size(); ++index)
        {
            attachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
                audioProcessor.apvts, style.knobs[index].parameterId, knobs[index]->slider));
            // The attachment turns double-click reset on; a double-click must not change a value.
            knobs[index]->slider.setDoubleClickReturnValue (false, 0.0);
        }

        for (const auto& knob : style.knobs)
            audioProcessor.apvts.addParameterListener (knob.parameterId, this);

        scope.params = audioProcessor.buildParamsSnapshot();
        scope.needsRebuild = true;

        setSize (style.width, style.height);
        startTimer (33);
    }

    ~DrumSynthEditor() override
    {
        for (const auto& knob : style.knobs)
            audioProcessor.apvts.removeParameterListener (knob.parameterId, this);
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        style.paintFrame (g, getWidth(), getHeight(), sectionBounds);
    }

    void resized() override
    {
        const auto layout = style.layOut (getLocalBounds());
        auditionButton.setBounds (layout.auditionButton);
        presetBar.setBounds (layout.presetBar);
        scope.setBounds (layout.scope);
        for (size_t index = 0; index < knobs.size() && index < layout.knobs.size(); ++index)
        {
            knobs[index]->label.setBounds (layout.captions[index]);
            knobs[index]->slider.setBounds (layout.knobs[index]);
        }
        sectionBounds = layout.panels;
    }

    void timerCallback() override
    {
        if (paramsDirty.exchange (false, std::memory_order_acq_rel))
        {
            scope.params = audioProcessor.buildParamsSnapshot();
            scope.needsRebuild = true;
        }

        // However many hits came since the last tick, the display flashes once, for the latest.
        const auto count = audioProcessor.triggerCount.load (std::memory_order_acquire);
        const auto last = audioProcessor.lastSeenTriggerCount;
        audioProcessor.lastSeenTriggerCount = count;
        const auto velocity = audioProcessor.lastVelocity.load (std::memory_order_relaxed);
        if (count > last)
            scope.notifyTriggered (velocity);
    }

    /** Any thread: the host may automate from its own. */
    void parameterChanged (const juce::String&, float) override
    {
        paramsDirty.store (true, std::memory_order_release);
    }

    void requestAudition()
    {
        audioProcessor.auditionVelocity.store (1.0f, std::memory_order_release);
        audioProcessor.auditionRequests.fetch_add (1, std::memory_order_release);
    }

    Processor& audioProcessor;
    const DrumEditorStyle style;
    ElegantDarkLookAndFeel lookAndFeel;
    PresetBar presetBar;
    Scope scope;
    juce::TextButton auditionButton;
    std::vector<std::unique_ptr<KnobControl>> knobs;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> attachments;
    std::atomic<bool> paramsDirty { true };
    std::array<juce::Rectangle<int>, 3> sectionBounds {};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumSynthEditor)
};
