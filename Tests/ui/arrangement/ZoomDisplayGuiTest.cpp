/*
 * Steps a zoom overlay through its fade by handing it the time, and checks the pixels it paints.
 * showZoom() starts or renews the hold, and each step() then raises or lowers the alpha depending
 * on whether the given time lies inside it. No timer is waited for: the test makes and counts the
 * ticks itself.
 */
#include "Support/TestArtifacts.h"

#include "ui/arrangement/ZoomDisplay.h"

#include <gtest/gtest.h>

TEST (ZoomDisplay, FadesInHoldsForASecondThenFadesOutAndHides)
{
    ZoomDisplay overlay;
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.getAlpha(), 0.0f);

    overlay.showZoom (42.0f);
    EXPECT_TRUE (overlay.isVisible());
    const double now = juce::Time::getMillisecondCounterHiRes();

    // +0.18 per tick up to fully opaque while the second lasts.
    const float fadeIn[] = { 0.18f, 0.36f, 0.54f, 0.72f, 0.9f, 1.0f, 1.0f };

    for (auto expected : fadeIn)
    {
        overlay.step (now);
        EXPECT_NEAR (overlay.getAlpha(), expected, 1.0f / 255.0f);
    }

    // After it: -0.06 per tick; a change meanwhile fades in again.
    overlay.step (now + 5000.0);
    EXPECT_TRUE (overlay.isFadingOut());
    EXPECT_NEAR (overlay.getAlpha(), 0.94f, 1.0f / 255.0f);

    overlay.showZoom (50.0f);
    // 0.94 + 0.18 would pass 1, so the alpha stops at 1.0.
    overlay.step (juce::Time::getMillisecondCounterHiRes());
    EXPECT_FALSE (overlay.isFadingOut());
    EXPECT_NEAR (overlay.getAlpha(), 1.0f, 1.0f / 255.0f);

    int ticks = 0;

    while (overlay.isVisible() && ticks < 100)
    {
        overlay.step (now + 5000.0);
        ++ticks;
    }

    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.getAlpha(), 0.0f);
    // 1.0 / 0.06 is 16.7, so the 17th tick reaches 0; 16 leaves room for rounding of the alpha.
    EXPECT_GE (ticks, 16);
    EXPECT_LE (ticks, 17);
}

TEST (ZoomDisplay, PaintsARoundedDarkPanelWithTheValue)
{
    ZoomDisplay overlay;
    overlay.setSize (320, 100);
    overlay.showZoom (42.0f);

    juce::Image image (juce::Image::ARGB, 320, 100, true);
    {
        juce::Graphics g (image);
        // Painted directly, so the overlay's own alpha, still 0 before the first step, does not
        // enter the pixels.
        overlay.paint (g);
    }

    const auto folder = getTestArtifactsFolder();
    folder.createDirectory();
    // A FileOutputStream appends to an existing file, so the old picture goes first.
    folder.getChildFile ("zoom-display.png").deleteFile();
    juce::FileOutputStream out (folder.getChildFile ("zoom-display.png"));

    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);

    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);                       // the rounded corner stays clear
    EXPECT_NEAR (image.getPixelAt (10, 50).getAlpha(), 0xa6, 2);             // the dark panel
    EXPECT_LT (image.getPixelAt (10, 50).getBrightness(), 0.05f);

    // The white text sits in the middle band.
    int whitePixels = 0;

    for (int y = 20; y < 80; ++y)
        for (int x = 20; x < 300; ++x)
            whitePixels += image.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;

    EXPECT_GT (whitePixels, 200);
}
