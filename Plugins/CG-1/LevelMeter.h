#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace CG1
{
    /** A vertical meter that shows one value the audio thread publishes: a
        level (linear, −60..0 dB from bottom to top) or a gain reduction
        (0..24 dB, growing down from the top, with an optional held peak line).
        Reads its atomics on a 33 ms timer on the message thread. */
    class LevelMeter : public juce::Component, private juce::Timer
    {
    public:
        enum Mode
        {
            inputLevel = 0,
            outputLevel = 1,
            gainReduction = 2
        };

        LevelMeter (const std::atomic<float>& source, int mode, juce::Colour colour);
        ~LevelMeter() override;

        /** A second value drawn as a line (the held gain reduction). */
        void setHoldSource (const std::atomic<float>* newHoldSource) noexcept { holdSource = newHoldSource; }

        void paint (juce::Graphics&) override;

        /** Reads the sources once, as the timer does. */
        void update();

        float getDisplayValue() const noexcept { return displayValue; }
        float getHoldValue() const noexcept { return holdValue; }

        /** The filled share of the meter's height for a displayed value. */
        static float barFraction (int mode, float value) noexcept;

    private:
        void timerCallback() override { update(); }

        const std::atomic<float>* source;
        const std::atomic<float>* holdSource = nullptr;
        int mode;
        juce::Colour colour;
        float displayValue = 0.0f;
        float holdValue = 0.0f;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
    };
}
