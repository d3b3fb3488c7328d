/*
 * Paints a translucent rounded highlight and then the normal toolbar button over it. No pulse
 * phase is stored: the timer only asks for a repaint, and each paint works out the brightness from
 * the clock, the tempo and the active state.
 */
#include "ui/main/TransportToolbarButton.h"

TransportToolbarButton::TransportToolbarButton (int toolbarItemId, const juce::String& buttonText, juce::Colour highlightColour,
                                                std::unique_ptr<juce::Drawable> normal,
                                                std::unique_ptr<juce::Drawable> toggledOn)
    : juce::ToolbarButton (toolbarItemId, buttonText, std::move (normal), std::move (toggledOn)),
      activeColour (highlightColour)
{
}

TransportToolbarButton::~TransportToolbarButton()
{
    stopTimer();
}

juce::uint8 TransportToolbarButton::highlightAlpha (int state, double beatsPerMinute, double milliseconds) noexcept
{
    if (state == 0)
        return 0;

    if (state != 2)
        return 0xd9;

    // At 120 beats per minute a beat lasts 500 ms; at 1300 ms the phase is 300 / 500 = 0.6, so the
    // dim value is returned. The lower tempo limit also prevents a division by zero.
    const auto period = 60000.0 / juce::jmax (beatsPerMinute, 20.0);
    const auto phase = std::fmod (milliseconds, period) / period;
    return phase < 0.5 ? 0xe6 : 0x26;
}

juce::Rectangle<float> TransportToolbarButton::highlightArea (int width, int height) noexcept
{
    return { 2.0f, 2.0f, (float) juce::jmax (width - 4, 0), (float) juce::jmax (height - 4, 0) };
}

void TransportToolbarButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    if (activeState != 0)
    {
        const auto alpha = highlightAlpha (activeState, tempo, juce::Time::getMillisecondCounterHiRes());
        g.setColour (activeColour.withAlpha (alpha));
        g.fillRoundedRectangle (highlightArea (getWidth(), getHeight()), 4.0f);
    }

    juce::ToolbarItemComponent::paintButton (g, isMouseOver, isButtonDown);
}

void TransportToolbarButton::timerCallback()
{
    repaint();
}
