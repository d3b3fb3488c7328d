/*
 * Draws with ElegantDarkLookAndFeel into off-screen images and judges the result by reading pixels
 * back, so no window is needed. The film strip test measures where the bright indicator points in
 * each frame. The tick test renders a knob at several positions and samples the colour of its
 * ticks, while the meter test samples the fill beside the slider position. Font heights and the
 * frame index are compared as plain numbers.
 */
#include <gtest/gtest.h>

#include "ElegantDarkLookAndFeel.h"

#include <cmath>

namespace
{
    // The direction of a frame's light indicator: the centroid of its bright
    // pixels, as an angle in degrees clockwise from straight up.
    double indicatorAngleDegrees (const juce::Image& strip, int frame)
    {
        // Frames are square and stacked downwards, so the strip's width is also the height of one
        // frame. At 64 pixels, frame 127 starts at row 8128.
        const auto size = strip.getWidth();
        double sumX = 0.0, sumY = 0.0;
        int count = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (strip.getPixelAt (x, frame * size + y).getBrightness() > 0.8f)
                {
                    // The added 0.5 takes the pixel's centre and the subtraction measures from the
                    // frame's centre. In a 64 pixel frame, columns 31 and 32 give -0.5 and 0.5, so
                    // a symmetrical mark cancels out.
                    sumX += x + 0.5 - size * 0.5;
                    sumY += y + 0.5 - size * 0.5;
                    ++count;
                }

        // NaN fails both the EXPECT_NEAR and EXPECT_GT comparisons, so a frame without bright
        // pixels cannot pass as pointing straight up.
        if (count == 0)
            return std::nan ("");
        // Passing x first and negating y, which grows downwards in images, puts 0 at the top and
        // counts clockwise. A centroid equally far left and below gives atan2 (-1, -1), or -135
        // degrees.
        return juce::radiansToDegrees (std::atan2 (sumX / count, -sumY / count));
    }

    juce::Image renderKnob (ElegantDarkLookAndFeel& lookAndFeel, float position, int size = 200)
    {
        juce::Image image (juce::Image::ARGB, size, size, true);
        juce::Graphics g (image);
        juce::Slider slider;
        lookAndFeel.drawRotarySlider (g, 0, 0, size, size, position,
                                      juce::degreesToRadians (-135.0f), juce::degreesToRadians (135.0f), slider);
        return image;
    }

    // The colour at the middle of long or short tick i of a 200 x 200 knob.
    juce::Colour tickColour (const juce::Image& image, int tick)
    {
        // The 33 ticks share 270 degrees, 8.4375 apart: tick 0 lies at -135, tick 16 at 0 and tick
        // 32 at 135.
        const auto angle = juce::degreesToRadians (-135.0f + 270.0f * (float) tick / 32.0f);
        // Every fourth tick is a long one and is sampled slightly further out. Tick 16 is read
        // around (100, 10), which holds just for the 200 pixel size that renderKnob defaults to.
        const auto radius = 100.0f * (tick % 4 == 0 ? 0.90f : 0.88f);
        const auto x = juce::roundToInt (100.0f + radius * std::sin (angle));
        const auto y = juce::roundToInt (100.0f - radius * std::cos (angle));

        // The most covered pixel around that point (the lines are antialiased).
        auto best = image.getPixelAt (x, y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.getPixelAt (x + dx, y + dy).getAlpha() > best.getAlpha())
                    best = image.getPixelAt (x + dx, y + dy);
        return best;
    }

    // Demanding a clear lead of blue over red keeps bright grey or white pixels, whose channels
    // are equal, from counting as lit.
    bool isLit (juce::Colour colour) { return colour.getBlue() > 150 && colour.getBlue() > colour.getRed() + 60; }
}

TEST (KitFilmStrip, HoldsOneHundredTwentyEightFramesTurningFromLowerLeftToLowerRight)
{
    const auto strip = ElegantDarkLookAndFeel::getFilmStrip();
    ASSERT_TRUE (strip.isValid());
    EXPECT_EQ (strip.getWidth(), 64);
    // 128 frames of 64 rows each.
    EXPECT_EQ (strip.getHeight(), 8192);

    EXPECT_NEAR (indicatorAngleDegrees (strip, 0), -135.0, 4.0);
    EXPECT_NEAR (indicatorAngleDegrees (strip, 127), 135.0, 4.0);
    // With 128 frames the middle falls between 63 and 64. Spread evenly, frame 64 would point
    // about 1.06 degrees right of the top, well inside the tolerance.
    EXPECT_NEAR (indicatorAngleDegrees (strip, 64), 0.0, 4.0);

    // The angle grows with the frame number.
    for (int frame = 1; frame < 128; ++frame)
        EXPECT_GT (indicatorAngleDegrees (strip, frame), indicatorAngleDegrees (strip, frame - 1) - 0.5) << frame;

    // Outside the knob the frames are transparent.
    EXPECT_EQ (strip.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (KitLookAndFeel, ChoosesTheFrameByRoundingThePositionUp)
{
    // The expected values fit position x (frameCount - 1), rounded up and clamped: 0.5 x 127 =
    // 63.5 gives 64, 0.0001 x 127 gives 1, and 1.5 stops at 127.
    struct FrameCase { float position; int frameCount, expected; };
    const FrameCase cases[] {
        { 0.0f, 128, 0 }, { 1.0f, 128, 127 }, { 0.5f, 128, 64 }, { 0.0001f, 128, 1 },
        { -0.2f, 128, 0 }, { 1.5f, 128, 127 }, { 0.5f, 32, 16 }, { 1.0f, 32, 31 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ElegantDarkLookAndFeel::filmStripFrameIndex (c.position, c.frameCount), c.expected)
            << c.position << " of " << c.frameCount;
}

TEST (KitLookAndFeel, LightsTheTicksUpToTheKnobsPosition)
{
    ElegantDarkLookAndFeel lookAndFeel;

    struct TickCase { float position; int lastLitTick; };
    // Tick 0 is lit even at position 0. The middle cases pin a small tolerance: 0.4995 x 32 =
    // 15.984 still lights tick 16, but 0.498 x 32 = 15.936 does not.
    const TickCase cases[] { { 0.0f, 0 }, { 0.5f, 16 }, { 0.4995f, 16 }, { 0.498f, 15 }, { 1.0f, 32 } };

    for (const auto& c : cases)
    {
        const auto image = renderKnob (lookAndFeel, c.position);
        for (int tick = 0; tick <= 32; ++tick)
            EXPECT_EQ (isLit (tickColour (image, tick)), tick <= c.lastLitTick)
                << "position " << c.position << ", tick " << tick;
    }

    // The knob frame sits in the middle, over the ticks' centre.
    EXPECT_GT (renderKnob (lookAndFeel, 0.5f).getPixelAt (100, 100).getAlpha(), 200);
}

TEST (KitLookAndFeel, FontsFollowTheControlsNotTheirOwnSettings)
{
    ElegantDarkLookAndFeel lookAndFeel;
    juce::TextButton button;
    // Both heights fit 0.6 of the button's height with a ceiling of 15: 30 would give 18 and is
    // capped, 20 gives 12.
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 30).getHeight(), 15.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 20).getHeight(), 12.0f);

    juce::Label label;
    // A large bold font makes the checks below fail if the label's own setting leaks through.
    label.setFont (juce::Font (40.0f, juce::Font::bold));
    EXPECT_FLOAT_EQ (lookAndFeel.getLabelFont (label).getHeight(), 14.0f);
    EXPECT_FALSE (lookAndFeel.getLabelFont (label).isBold());

    juce::ComboBox box;
    box.setSize (200, 60);
    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (box).getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 14.0f);
}

TEST (KitLookAndFeel, HorizontalMeterSliderTurnsLighterAboveEightyPercent)
{
    ElegantDarkLookAndFeel lookAndFeel;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setRange (0.0, 1.0);

    // The fill's colour just left of the slider position.
    const auto colourBelowPosition = [&] (double value)
    {
        // The value is set along with the pixel position passed below, because the drawing code
        // receives both and may use either.
        slider.setValue (value, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, 200, 20, true);
        juce::Graphics g (image);
        const auto position = (float) (200.0 * value);
        lookAndFeel.drawLinearSlider (g, 0, 0, 200, 20, position, 0.0f, 200.0f, juce::Slider::LinearHorizontal, slider);
        return image.getPixelAt ((int) position - 2, 15);
    };

    // Exactly 0.80 must still have the darker fill. The accepted red ranges, 78 to 102 and 34 to
    // 58, do not overlap, so one colour cannot satisfy both checks.
    const auto at85 = colourBelowPosition (0.85);
    const auto at80 = colourBelowPosition (0.80);
    EXPECT_NEAR (at85.getRed(), 0x5a, 12);
    EXPECT_NEAR (at80.getRed(), 0x2e, 12);
}
