#pragma once

#include "ElegantDarkLookAndFeel.h"
#include "PQ1BigWaveformDisplay.h"
#include "PQ1PadGrid.h"
#include "PQ1PadParameterPanel.h"
#include "PQ1PresetBar.h"
#include "PQ1StepSequencerPanel.h"

/** PQ-1's window, 1180 x 980 and fixed: the kit row, the waveform view, the
    pad grid, the pad panel and the sequencer panel, wired to each other and
    to the kit manager, with a 22 ms poll that turns the audio thread's hits
    into pad flashes and play-head sweeps. Message thread. */
class PQ1AudioProcessorEditor : public juce::AudioProcessorEditor,
                                private juce::Timer
{
public:
    explicit PQ1AudioProcessorEditor (PQ1AudioProcessor&);
    ~PQ1AudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    /** A kit was applied: every view and sequencer control follows, without
        the controls notifying back. */
    void kitChanged();

    PQ1AudioProcessor& pq1;
    ElegantDarkLookAndFeel darkLookAndFeel;
    PQ1::PresetBar presetBar;
    PQ1::PadGrid padGrid;
    PQ1::BigWaveformDisplay waveformDisplay;
    PQ1::PadParameterPanel padPanel;
    PQ1::StepSequencerPanel sequencerPanel;
    juce::Rectangle<int> headerArea;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PQ1AudioProcessorEditor)
};
