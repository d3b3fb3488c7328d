#pragma once

#include "LimiterEngine.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace CG1
{
    /** The limiter-activity display: the last 4096 samples (1024 decimated
        history slots) of the signal to be limited, the output and the gain
        reduction hanging from the top. Copies the audio thread's histories on a
        33 ms timer on the message thread, without locks. */
    class LimiterScope : public juce::Component, private juce::Timer
    {
    public:
        explicit LimiterScope (const LimiterMeters& metersToShow);
        ~LimiterScope() override;

        void paint (juce::Graphics&) override;

        /** Copies the histories, oldest first, as the timer does. */
        void update();

        const std::vector<float>& getInputHistory() const noexcept { return inputHistory; }
        const std::vector<float>& getOutputHistory() const noexcept { return outputHistory; }
        const std::vector<float>& getGainHistory() const noexcept { return gainHistory; }

    private:
        void timerCallback() override { update(); }

        const LimiterMeters& meters;
        std::vector<float> inputHistory, outputHistory, gainHistory;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LimiterScope)
    };
}
