/*
 * Checks a button that pulses in a given colour for a set time and then stops by itself. The tests
 * call timerCallback and paintOverChildren directly, so they need neither real time nor a window,
 * and they read or set the intensity that links the two: the timer computes it and the painting
 * turns it into rings.
 */
#include "../GuiTestSupport.h"

#include "ui/widgets/PulsingTextButton.h"

#include <gtest/gtest.h>

TEST (PulsingTextButton, PulsesThreeTimesAndStopsAtTheFortyFirstTick)
{
    PulsingTextButton button ("Show Plugin");
    EXPECT_FALSE (button.isPulsing());
    EXPECT_EQ (button.intensity, 0.0f);

    // 1350 ms at 450 ms for each pulse gives three pulses.
    button.startPulse (juce::Colour (0xff3ca0ff), 1350, 450);
    ASSERT_TRUE (button.isPulsing());

    // Each tick adds 33 ms, and the intensity is a half sine over one pulse. Tick 7 is at 231 ms,
    // close to the peak at 225; tick 14 is at 462 ms, only 12 ms into the second pulse, so the
    // value is low again.
    const struct { int tick; float intensity; } expected[] {
        { 1, 0.228f }, { 7, 0.999f }, { 14, 0.084f }, { 40, std::sin ((1320 % 450) / 450.0f * juce::MathConstants<float>::pi) },
    };

    int tick = 0;
    for (const auto& e : expected)
    {
        while (tick < e.tick)
        {
            // Ticks are counted by hand. No message loop runs in between, so the real timer adds
            // none of its own.
            button.timerCallback();
            ++tick;
        }
        EXPECT_NEAR (button.intensity, e.intensity, 0.001f) << "tick " << e.tick;
        EXPECT_TRUE (button.isPulsing()) << "tick " << e.tick;
    }

    button.timerCallback();  // tick 41, 1353 ms
    EXPECT_FALSE (button.isPulsing());
    EXPECT_EQ (button.intensity, 0.0f);

    // A new run starts from the beginning.
    button.startPulse (juce::Colours::red, 100, 50);
    EXPECT_EQ (button.elapsedMs, 0);
    EXPECT_TRUE (button.isPulsing());
}

TEST (PulsingTextButton, RingsFadeInwardsAndNeverPassTheCap)
{
    // The values fit intensity * (1 - 0.18 * ring), capped at 0.85: ring 4 at full intensity gives
    // 1 - 0.72 = 0.28, and ring 2 at half gives 0.5 * 0.64 = 0.32. Only the first case meets the
    // cap.
    const struct { float intensity; int ring; float alpha; } cases[] {
        { 1.0f, 0, 0.85f }, { 1.0f, 1, 0.82f }, { 1.0f, 4, 0.28f }, { 0.5f, 0, 0.5f }, { 0.5f, 2, 0.32f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (PulsingTextButton::ringAlpha (c.intensity, c.ring), c.alpha, 1.0e-6f) << c.intensity << " ring " << c.ring;
}

TEST (PulsingTextButton, DrawsNothingAtAFaintIntensityAndItsRingsAtAFullOne)
{
    PulsingTextButton button ("Show Plugin");
    button.setSize (120, 28);
    button.pulseColour = juce::Colour (0xff3ca0ff);

    const auto edgeOf = [&button] (float intensity)
    {
        button.intensity = intensity;
        // The image starts out transparent, so any alpha at the top edge comes from the rings.
        juce::Image image (juce::Image::ARGB, 120, 28, true);
        juce::Graphics g (image);
        button.paintOverChildren (g);
        return image.getPixelAt (60, 0);
    };

    EXPECT_EQ (edgeOf (0.001f).getAlpha(), 0);
    const auto lit = edgeOf (1.0f);
    EXPECT_GT (lit.getAlpha(), 0);
    EXPECT_GT (lit.getBlue(), lit.getRed());

    button.intensity = 1.0f;
    saveSnapshot (button, "pulsing-button");

    // Smaller than the rings: the inner ones shrink to nothing without harm.
    button.setSize (6, 6);
    juce::Image tiny (juce::Image::ARGB, 6, 6, true);
    juce::Graphics g (tiny);
    // Nothing is checked afterwards; the call only has to return when the rings are larger than
    // the button.
    button.paintOverChildren (g);
}
