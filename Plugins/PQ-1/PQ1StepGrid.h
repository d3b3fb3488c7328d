#pragma once

#include "PQ1AudioProcessor.h"
#include "PQ1StepGridModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace PQ1
{
    /** The 16 x 16 step grid of PQ-1's sequencer panel: track t plays pad t.
        Draws the cells and the play-head and hands mouse gestures to its
        model. Message thread. */
    class StepGrid : public juce::Component
    {
    public:
        explicit StepGrid (PQ1AudioProcessor&);
        ~StepGrid() override;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override;

        std::function<void()> onChange;
        PQ1AudioProcessor* processor;
        StepGridModel model;
        int shownStep = -1;
        bool shownPlaying = false;

    private:
        void edited();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepGrid)
    };
}
