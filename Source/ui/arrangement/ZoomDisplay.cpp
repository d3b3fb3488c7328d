/*
 * Drives the zoom overlay from a deadline and a repeating timer. showZoom() pushes the deadline
 * forward and makes the component visible; each tick then runs step(), which compares the clock
 * with the deadline and moves the alpha up or down. A new call during the fade out therefore
 * brightens the overlay again from the alpha it has reached, without a jump.
 */
#include "ui/arrangement/ZoomDisplay.h"

ZoomDisplay::ZoomDisplay()
{
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
    setAlpha (0.0f);
    setVisible (false);
}

void ZoomDisplay::showZoom (float pixelsPerSecond)
{
    zoom = pixelsPerSecond;
    hideAtMs = juce::Time::getMillisecondCounterHiRes() + holdMs;
    fadingOut = false;
    setVisible (true);
    toFront (false);

    if (! isTimerRunning())
        startTimer (timerMs);

    repaint();
}

// Rising by 0.18 takes 6 steps from hidden to opaque, about 96 ms; falling by 0.06 takes 17, about
// 272 ms.
void ZoomDisplay::step (double nowMs)
{
    float alpha = getAlpha();

    if (nowMs < hideAtMs)
    {
        fadingOut = false;

        if (alpha < 1.0f)
            alpha = juce::jmin (1.0f, alpha + 0.18f);
    }
    else
    {
        fadingOut = true;
        alpha -= 0.06f;

        if (alpha <= 0.0f)
        {
            setAlpha (0.0f);
            setVisible (false);
            stopTimer();
            return;
        }
    }

    setAlpha (alpha);
}

void ZoomDisplay::timerCallback()
{
    step (juce::Time::getMillisecondCounterHiRes());
}

void ZoomDisplay::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xa6));
    g.fillRoundedRectangle (area, 18.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x40));
    g.drawRoundedRectangle (area.getX() + 1.0f, area.getY() + 1.0f, area.getWidth() - 2.0f, area.getHeight() - 2.0f,
                            18.0f, 1.5f);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (40.0f, juce::Font::bold));
    const auto textArea = getLocalBounds().reduced (20);
    g.drawFittedText ("Zoom: " + juce::String (zoom, 1),
                      textArea.withSize (juce::jmax (0, textArea.getWidth()), juce::jmax (0, textArea.getHeight())),
                      juce::Justification::centred, 1, 0.5f);
}
