/*
 * Draws a pulsing outline over a button. startPulse resets the run and starts the timer, and each
 * tick turns the elapsed time into an intensity. paintOverChildren draws five nested rings from
 * it, the innermost faintest.
 */
#include "ui/widgets/PulsingTextButton.h"

#include <cmath>

namespace
{
    constexpr float ringWeights[] { 1.0f, 0.82f, 0.64f, 0.46f, 0.28f };
}

PulsingTextButton::PulsingTextButton (const juce::String& buttonText) : juce::TextButton (buttonText) {}

PulsingTextButton::~PulsingTextButton()
{
    stopTimer();
}

void PulsingTextButton::startPulse (juce::Colour colour, int lengthMs, int newPeriodMs)
{
    pulseColour = colour;
    pulseLengthMs = lengthMs;
    // The period is a divisor in timerCallback, so it is kept at 1 or more.
    periodMs = juce::jmax (1, newPeriodMs);
    elapsedMs = 0;
    intensity = 0.0f;
    startTimer (tickMs);
    repaint();
}

void PulsingTextButton::timerCallback()
{
    elapsedMs += tickMs;

    if (elapsedMs < pulseLengthMs)
    {
        // Half a sine wave per period, so a pulse rises from zero and falls back: with a period of
        // 450, 231 ms gives phase 0.51 and nearly full intensity.
        const auto phase = (float) (elapsedMs % periodMs) / (float) periodMs;
        intensity = std::sin (phase * juce::MathConstants<float>::pi);
    }
    else
    {
        stopTimer();
        // With zero intensity the repaint below clears the rings.
        intensity = 0.0f;
    }

    repaint();
}

float PulsingTextButton::ringAlpha (float currentIntensity, int ring) noexcept
{
    return juce::jlimit (0.0f, 0.85f, currentIntensity * ringWeights[juce::jlimit (0, 4, ring)]);
}

void PulsingTextButton::paintOverChildren (juce::Graphics& g)
{
    if (intensity <= 0.001f)
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    for (int ring = 0; ring < 5; ++ring)
    {
        const auto inset = 0.5f + (float) ring;
        const auto alpha = (juce::uint8) juce::roundToInt (ringAlpha (intensity, ring) * 255.0f);
        g.setColour (pulseColour.withAlpha (alpha));
        g.drawRoundedRectangle (inset, inset, juce::jmax (0.0f, w - 2.0f * inset), juce::jmax (0.0f, h - 2.0f * inset),
                                (float) (4 - ring), 1.4f);
    }
}
