/*
 * Drives the bounce, fade and progress dialogs through their own controls and checks their layout,
 * their input rules and the values they hand on. Clicks and progress updates take effect through
 * the message loop, so a test has to deliver messages before it looks at a result. Callbacks such
 * as showError, onStart and chooseFile are set to lambdas that record the call or answer at once.
 */
#include "../GuiTestSupport.h"
#include "Support/MessageLoop.h"

#include "ui/main/BounceDialog.h"
#include "ui/main/BounceProgressDialog.h"
#include "ui/widgets/FadeDialog.h"

#include <gtest/gtest.h>

namespace
{
/** Shows a component in a window of its own on the X display. */
struct Shown
{
    explicit Shown (juce::Component& content)
    {
        // The window does not own the content, so the component must outlive the Shown; the tests
        // declare it first. The true makes the window take the content's size.
        window.setContentNonOwned (&content, true);
        window.setVisible (true);
        deliverMessages (50);
    }

    juce::DocumentWindow window { "dialog", juce::Colours::black, 0 };
};
} // namespace

TEST (ExportDialogs, BounceDialogLaysOutItsRowsAndScreenshots)
{
    BounceDialog dialog;
    Shown shown (dialog);
    EXPECT_EQ (dialog.getWidth(), 500);
    EXPECT_EQ (dialog.getHeight(), 480);
    EXPECT_EQ (dialog.browseButton.getBounds(), juce::Rectangle<int> (380, 70, 100, 30));
    EXPECT_EQ (dialog.durationEditor.getBounds(), juce::Rectangle<int> (170, 150, 100, 30));
    EXPECT_EQ (dialog.markerRangeToggle.getY(), 270);
    // Start ends at 370 and cancel begins at 380, a gap of 10; cancel and browse both end at 480,
    // 20 short of the right edge.
    EXPECT_EQ (dialog.startButton.getBounds(), juce::Rectangle<int> (270, 400, 100, 40));
    EXPECT_EQ (dialog.cancelButton.getBounds(), juce::Rectangle<int> (380, 400, 100, 40));
    EXPECT_EQ (dialog.pathLabel.getText(), "No file selected");
    saveSnapshot (dialog, "BounceDialog");
}

TEST (ExportDialogs, StartChecksTheFileFirstThenTheDuration)
{
    BounceDialog dialog;
    juce::StringArray errors;
    int starts = 0;
    dialog.showError = [&] (const juce::String& text) { errors.add (text); };
    dialog.onStart = [&] (const BounceDialog::Request&) { ++starts; };

    dialog.durationEditor.setText ("0", false);
    // The file is missing and the duration is 0 as well, yet just the file error is expected.
    // triggerClick() acts later, through the message loop.
    dialog.startButton.triggerClick();
    deliverMessages (20);
    dialog.setOutputFile (juce::File ("/tmp/take.aiff"));

    for (const auto* text : { "0", "0.0", "." })
    {
        dialog.durationEditor.setText (text, false);
        dialog.startButton.triggerClick();
        deliverMessages (20);
    }

    EXPECT_EQ (errors, juce::StringArray ({ "Please select an output file first.", "Duration must be greater than 0.",
                                            "Duration must be greater than 0.", "Duration must be greater than 0." }));
    EXPECT_EQ (starts, 0);
    EXPECT_EQ (dialog.getOutputFile().getFileName(), "take.wav");
}

TEST (ExportDialogs, TheChosenSettingsReachTheStart)
{
    BounceDialog dialog;
    std::optional<BounceDialog::Request> started;
    dialog.onStart = [&] (const BounceDialog::Request& r) { started = r; };
    // Answers at once with a name that has no ending; the request is expected to carry take.wav.
    dialog.chooseFile = [] (std::function<void (const juce::File&)> done) { done (juce::File ("/tmp/take")); };

    dialog.browseButton.triggerClick();
    deliverMessages (20);
    dialog.durationEditor.setText ("12.5", false);
    dialog.sampleRateBox.setSelectedId (2);
    dialog.bitDepthBox.setSelectedId (1);
    // No notification is sent, so the request has to pick up the toggles' states by itself.
    dialog.markerRangeToggle.setToggleState (true, juce::dontSendNotification);
    dialog.oggToggle.setToggleState (true, juce::dontSendNotification);
    dialog.startButton.triggerClick();
    deliverMessages (20);

    ASSERT_TRUE (started.has_value());
    EXPECT_EQ (started->file.getFileName(), "take.wav");
    EXPECT_EQ (started->seconds, 12.5);
    EXPECT_EQ (started->sampleRate, 48000.0);
    EXPECT_EQ (started->bitDepth, 16);
    EXPECT_TRUE (started->useMarkerRange);
    EXPECT_TRUE (started->exportOgg);
    EXPECT_FALSE (started->exportMp3);
}

TEST (ExportDialogs, DurationAndFadeEditorsRefuseWhatTheyCannotHold)
{
    BounceDialog bounce;
    FadeDialog fade;
    Shown shown (fade);

    bounce.durationEditor.setText ({}, false);
    // The input filter acts on inserted text, not on setText(). It drops single characters instead
    // of refusing the whole text, so 123.5 stays.
    bounce.durationEditor.insertTextAtCaret ("12a3.5-");
    EXPECT_EQ (bounce.durationEditor.getText(), "123.5");

    fade.fadeInEditor.setText ({}, false);
    fade.fadeInEditor.insertTextAtCaret ("1234567");
    EXPECT_EQ (fade.fadeInEditor.getText(), "123456");
    fade.fadeOutEditor.setText ({}, false);
    // The fade fields take digits alone, up to six: the sign, the point and the letter go, which
    // turns 5.0 into 50.
    fade.fadeOutEditor.insertTextAtCaret ("-5.0x");
    EXPECT_EQ (fade.fadeOutEditor.getText(), "50");

    EXPECT_EQ (fade.getWidth(), 400);
    EXPECT_EQ (fade.getHeight(), 220);
    EXPECT_EQ (fade.fadeInEditor.getX(), 140);
    EXPECT_EQ (fade.fadeInUnit.getX(), 250);
    EXPECT_EQ (fade.fadeTypeBox.getSelectedId(), 1);
    EXPECT_EQ (fade.applyButton.getX(), 90);
    EXPECT_EQ (fade.cancelButton.getX(), 210);
    fade.applyButton.triggerClick();   // no callback set: nothing happens
    deliverMessages (20);
    saveSnapshot (fade, "FadeDialog");
}

TEST (ExportDialogs, ProgressWindowFollowsTheValueAndReportsTheEnd)
{
    std::atomic<double> value { 0.25 };
    bool finished = false, reported = false;
    // The atomic cannot be copied, so the dialog works on this very value; it and the captured
    // flags are declared first to outlive the dialog.
    BounceProgressDialog progress (value, [&] { return finished; }, [&] { reported = true; });
    Shown shown (progress);
    EXPECT_TRUE (wirebank::test::runMessageLoopUntil ([&] { return progress.progress == 0.25; }, 10000));
    EXPECT_FALSE (reported);

    // Set before finished, so that 1.0 is in place when the dialog sees the end.
    value = 1.0;
    finished = true;
    EXPECT_TRUE (wirebank::test::runMessageLoopUntil ([&] { return reported; }, 10000));
    EXPECT_EQ (progress.progress, 1.0);
    saveSnapshot (progress, "BounceProgressDialog");
}
