#pragma once

#include "PQ1StepGrid.h"

namespace PQ1
{
    /** The sequencer band of PQ-1's editor: SEQ MODE, sync, gate/latch, rate,
        loop length, swing, Clear and Random over the step grid, and a 33 ms
        poll of the running step. Writes the sequencer's settings with release
        stores. Message thread. */
    class StepSequencerPanel : public juce::Component,
                               public juce::Timer
    {
    public:
        explicit StepSequencerPanel (PQ1AudioProcessor&);
        ~StepSequencerPanel() override;

        void paint (juce::Graphics&) override;
        void resized() override;
        void timerCallback() override;

        /** Sets every control from the sequencer without notifications. */
        void refreshFromSequencer();
        /** The status line for the current mode. */
        juce::String statusText() const;

        PQ1AudioProcessor& processor;
        juce::TextButton seqModeButton { "SEQ MODE" }, clearButton { "Clear" }, randomButton { "Random" };
        juce::ComboBox syncBox, holdBox, rateBox;
        juce::Slider stepsSlider, swingSlider;
        StepGrid stepGrid;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepSequencerPanel)
    };
}
