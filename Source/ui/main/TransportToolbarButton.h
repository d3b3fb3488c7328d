#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A transport button of the main toolbar that can light up: state 0 plain,
    1 lit steadily (play while playing), 2 pulsing once per beat (record while
    recording; the main window then runs this button's timer at 33 ms so the
    pulse is redrawn). Message thread. */
class TransportToolbarButton : public juce::ToolbarButton,
                               public juce::Timer
{
public:
    TransportToolbarButton (int itemId, const juce::String& text, juce::Colour highlightColour,
                            std::unique_ptr<juce::Drawable> normalImage, std::unique_ptr<juce::Drawable> toggledOnImage);
    ~TransportToolbarButton() override;

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void timerCallback() override;

    /** The highlight's alpha for a state at a time on the high-resolution
        millisecond clock: 0 for state 0, 0xD9 for 1, and for 2 0xE6 in the
        first half of each beat and 0x26 in the second (tempo below 20 counts
        as 20). */
    static juce::uint8 highlightAlpha (int state, double tempo, double milliseconds) noexcept;

    /** The highlight's rectangle inside a button of this size (never negative). */
    static juce::Rectangle<float> highlightArea (int width, int height) noexcept;

    int activeState = 0;
    juce::Colour activeColour { juce::Colours::limegreen };
    double tempo = 120.0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportToolbarButton)
};
