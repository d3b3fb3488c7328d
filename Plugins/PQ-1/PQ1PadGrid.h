#pragma once

#include "PQ1DrumPadComponent.h"

namespace PQ1
{
    /** PQ-1's 4 x 4 playing surface: the 16 pad buttons and which pad is
        selected for the pad panel and the waveform view. Message thread. */
    class PadGrid : public juce::Component
    {
    public:
        explicit PadGrid (PQ1AudioProcessor&);
        ~PadGrid() override;

        void resized() override;
        /** Selects the pad (clamped to 0..15), telling onPadSelected when asked to. */
        void selectPad (int index, bool notify);

        std::function<void (int)> onPadSelected;
        std::function<void()> onPadContentChanged;

        PQ1AudioProcessor& processor;
        juce::OwnedArray<DrumPadComponent> padButtons;
        int selectedIndex = 0;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadGrid)
    };
}
