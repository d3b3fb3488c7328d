#pragma once

#include "ArpVisualizer.h"
#include "ControlPanel.h"
#include "ElegantDarkLookAndFeel.h"
#include "PatternBar.h"
#include "PresetBar.h"
#include "RIF1AudioProcessor.h"
#include "StepLane.h"

/** The RIF-1 window (920 x 696, fixed): header with title and preset bar,
    the arpeggio visualiser, the settings panel, the pattern bar and the step
    lane. Pattern edits mark the library's pattern for its autosave; presets
    and restored states move the controls. Message thread. */
class RIF1AudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    explicit RIF1AudioProcessorEditor (RIF1AudioProcessor&);
    ~RIF1AudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    RIF1AudioProcessor& processor;
    ElegantDarkLookAndFeel lookAndFeel;
    RIF1::PresetBar presetBar;
    RIF1::ArpVisualizer visualiser;
    RIF1::ControlPanel controlPanel;
    RIF1::PatternBar patternBar;
    RIF1::StepLane stepLane;

private:
    void patternEdited();
    void stateApplied();

    juce::Rectangle<int> headerArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RIF1AudioProcessorEditor)
};
