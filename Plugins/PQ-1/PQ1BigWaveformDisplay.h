#pragma once

#include "PQ1AudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace PQ1
{
    /** The wide view of the selected pad under PQ-1's title: names, the
        waveform from the pad's overview, start marker, "REV", the sample's
        facts and note, and a play-head that sweeps once per hit while the
        frame glows. It only reads the pads. Message thread. */
    class BigWaveformDisplay : public juce::Component
    {
    public:
        explicit BigWaveformDisplay (PQ1AudioProcessor&);
        ~BigWaveformDisplay() override;

        void paint (juce::Graphics&) override;

        /** A hit of the shown pad: the play-head starts at the left with full
            glow; a running animation goes on from there. */
        void startPlayhead();
        /** One 16 ms animation step; false once the animation has stopped. */
        bool advanceAnimation();

        struct Layout
        {
            juce::Rectangle<float> title, wave, info;
        };
        Layout getLayout() const;

        class AnimTimer : public juce::Timer
        {
        public:
            explicit AnimTimer (BigWaveformDisplay* owner) : display (owner) {}
            void timerCallback() override;

        private:
            BigWaveformDisplay* display;
        };

        PQ1AudioProcessor& processor;
        int padIndex = 0;
        bool playheadRunning = false;
        float playheadPos = 0.0f, playheadAlpha = 1.0f, glow = 0.0f;
        std::unique_ptr<AnimTimer> animTimer;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BigWaveformDisplay)
    };
}
