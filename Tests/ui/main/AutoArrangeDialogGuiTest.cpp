/*
 * Shows the auto-arrange dialog on the desktop, saves a picture of it, and checks its ground
 * colour, the places of its buttons and row editors, and that the marker switch starts on.
 */
#include "Support/TestArtifacts.h"

#include "ui/main/AutoArrangeDialog.h"

#include <gtest/gtest.h>

// The dialog as the window shows it: 420 by 480 on its dark ground, the rows
// in their column, the buttons at the bottom right.
TEST (AutoArrangeDialogGui, ShowsItsRowsAndButtonsInPlace)
{
    AutoArrangeDialog dialog (8.0, 4.0);
    dialog.setSize (420, 480);
    dialog.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    dialog.setVisible (true);

    const auto image = dialog.createComponentSnapshot (dialog.getLocalBounds(), false);
    juce::PNGImageFormat png;
    const auto file = getTestArtifactsFolder().getChildFile ("auto-arrange-dialog.png");
    // An existing file would be appended to, so the last picture is deleted before writing.
    file.deleteFile();

    if (juce::FileOutputStream out (file); out.openedOk())
        png.writeImageToStream (image, out);

    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (0xff2b2b2b));

    const auto arrange = dialog.getArrangeButton().getBounds();
    const auto cancel = dialog.getCancelButton().getBounds();
    EXPECT_EQ (arrange.getRight(), 420 - 14);
    EXPECT_EQ (arrange.getWidth(), 110);
    // Arrange spans 296 to 406, so cancel has to end at 288, 8 pixels to its left.
    EXPECT_EQ (cancel.getRight(), arrange.getX() - 8);
    EXPECT_EQ (dialog.getRepeatEditor (7).getWidth(), 70);
    EXPECT_EQ (dialog.getNameEditor (0).getRight(), dialog.getRepeatEditor (0).getX() - 8);
    EXPECT_LE (arrange.getBottom(), 480 - 14);
    EXPECT_TRUE (dialog.getMarkerSwitch().getToggleState());

    dialog.removeFromDesktop();
}
