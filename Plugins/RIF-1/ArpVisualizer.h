#pragma once

#include "ArpEngine.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace RIF1
{
    /** The large display of the RIF-1 editor: the arpeggio as a small piano
        roll (pitch upwards, steps to the right) with the held notes as bands,
        each step's note as a bar, a line through the notes and, while it
        runs, a playhead and a glowing playing note. Reads the engine's
        settings at painting time and copies its display snapshot every 16 ms.
        Message thread. */
    class ArpVisualizer : public juce::Component, private juce::Timer
    {
    public:
        explicit ArpVisualizer (ArpEngine& engine);
        ~ArpVisualizer() override;

        void paint (juce::Graphics&) override;
        void timerCallback() override;

        /** The pitch window the plot shows: {start, end} from the snapshot's lowest and highest notes. */
        static juce::Range<int> pitchWindow (const DisplaySnapshot& snapshot);

        const DisplaySnapshot& getShownSnapshot() const noexcept { return shownSnapshot; }

    private:
        void drawNote (juce::Graphics& g, float x, float columnWidth, float centreY, float pitchSpan,
                       juce::Rectangle<float> plot, bool on, bool playing, float velocity, int ratchets);

        ArpEngine& engine;
        DisplaySnapshot shownSnapshot;
        float pulsePhase = 0.0f;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpVisualizer)
    };
}
