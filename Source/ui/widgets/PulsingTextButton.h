#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text button that can draw a short, fading highlight around its edge:
    a run of pulses, each rising and falling within one period. Message
    thread. */
class PulsingTextButton : public juce::TextButton,
                          private juce::Timer
{
public:
    explicit PulsingTextButton (const juce::String& buttonText);
    ~PulsingTextButton() override;

    /** Starts a run from the beginning: 33 ms ticks for lengthMs, one pulse
        per periodMs (which must be positive). */
    void startPulse (juce::Colour colour, int lengthMs, int periodMs);

    void paintOverChildren (juce::Graphics& g) override;
    void timerCallback() override;

    /** The alpha of ring k (0 to 4) at an intensity: intensity × its weight,
        never above 0.85. */
    static float ringAlpha (float intensity, int ring) noexcept;

    bool isPulsing() const noexcept { return isTimerRunning(); }

    juce::Colour pulseColour = juce::Colours::deepskyblue;
    int pulseLengthMs = 0;
    int elapsedMs = 0;
    int periodMs = 450;
    float intensity = 0.0f;

    static constexpr int tickMs = 33;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PulsingTextButton)
};
