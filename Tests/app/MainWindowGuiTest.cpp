#include "Support/ApplicationUnderX.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

using MainWindowUnderX = TemporaryHomeTest;

TEST_F (MainWindowUnderX, OpensAWindowTitledWirebank)
{
    ApplicationUnderX app;
    const auto windowId = app.waitForWindow ("Wirebank");
    ASSERT_TRUE (windowId.isNotEmpty()) << "no window appeared; output:\n" << app.getOutput();

    const auto screenshot = app.takeScreenshot ("Wirebank", "main-window.png");
    ASSERT_TRUE (screenshot.existsAsFile()) << app.getLastScreenshotError();

    const auto image = juce::ImageFileFormat::loadFrom (screenshot);
    ASSERT_TRUE (image.isValid());
    EXPECT_GE (image.getWidth(), 640);
    EXPECT_GE (image.getHeight(), 400);
}
