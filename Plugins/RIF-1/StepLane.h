#pragma once

#include "ArpEngine.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace RIF1
{
    /** The step strip of the RIF-1 editor: sixteen cells with velocity bars,
        ratchet marks and numbers, the playing step lit. Click or drag sets a
        step's velocity and switches it on, a right-click toggles a rest, the
        wheel changes the ratchets. Writes the engine's steps directly; a 22 ms
        timer follows the playing step through the display snapshot.
        Message thread. */
    class StepLane : public juce::Component, private juce::Timer
    {
    public:
        explicit StepLane (ArpEngine& engine);
        ~StepLane() override;

        /** Called after every edit made with the mouse. */
        std::function<void()> onPatternEdited;

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

        /** The step under an x position, or -1 outside the active steps. */
        int stepAt (int x) const;
        /** The velocity a press at y sets: 1 at the top of the cells, 0.05 at the bottom. */
        float velocityAt (int y) const;
        /** Cell i's rectangle. */
        juce::Rectangle<float> cellBounds (int index) const;

        int getShownStep() const noexcept { return shownStep; }

        void timerCallback() override;

    private:
        void setVelocityAt (const juce::MouseEvent&);
        void edited();
        float slotWidth() const;

        ArpEngine& engine;
        DisplaySnapshot shownSnapshot;
        int shownStep = -1;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepLane)
    };
}
