/*
 * Drives the editor of a real processor inside a temporary home folder and checks its layout, its
 * preset handling, its message boxes and its response display. The fixture replaces the editor's
 * message box hook: a question records its title and parks its callback, and the test plays the
 * user by passing a result on, 1 to agree or 0 to cancel. Button clicks arrive through the message
 * loop, so a test runs the loop for a moment before it looks at their effect. Saved and deleted
 * presets are checked as files on disk as well as in the combo box.
 */
#include <gtest/gtest.h>

#include "FilterVisualizer.h"
#include "SW1AudioProcessor.h"
#include "SW1AudioProcessorEditor.h"
#include "Support/MessageLoop.h"
#include "Support/TemporaryHome.h"
#include "../Effects/EditorSnapshot.h"
#include "../Effects/SignalMeasures.h"

class SW1Editor : public TemporaryHomeTest
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<SW1AudioProcessor>();
        processor->prepareToPlay (44100.0, 512);
        openEditor();
    }

    // The editor goes first, because a JUCE editor refers to its processor until its own
    // destructor has run. Resetting a null pointer does no harm, so a test may have closed the
    // editor already.
    void TearDown() override
    {
        editor.reset();
        processor.reset();
    }

    // Kept apart from SetUp() so that a test can close the editor and open another on the same
    // processor. The unique_ptr takes over the object that createEditor() hands out.
    void openEditor()
    {
        editor.reset (dynamic_cast<SW1AudioProcessorEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        // Message boxes are recorded and answered here, never shown.
        editor->showMessageBox = [this] (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
        {
            // The hook returns without a result, like an asynchronous box, so the editor's code
            // runs on and the outcome waits until the test calls the parked callback.
            shownTitles.add (options.getTitle());
            pendingAnswer = std::move (onResult);
        };
    }

    // Plays the user's click in the pending box. It fails the test when no question is waiting,
    // which also catches a question that was expected but never asked.
    void answer (int result)
    {
        ASSERT_TRUE ((bool) pendingAnswer);
        // The callback is taken out before it runs, because it may itself open a box and park a
        // new answer. Clearing the member afterwards would wipe that one. The explicit nullptr is
        // needed, since a moved-from std::function is not guaranteed to be empty.
        auto callback = std::move (pendingAnswer);
        pendingAnswer = nullptr;
        callback (result);
    }

    juce::File folder() const { return home().getChildFile (".config/SW-1/Presets"); }

    std::unique_ptr<SW1AudioProcessor> processor;
    std::unique_ptr<SW1AudioProcessorEditor> editor;
    juce::StringArray shownTitles;
    // Holds one question at a time: a second box replaces the callback of the first unless the
    // test has moved it out.
    std::function<void (int)> pendingAnswer;
};

TEST_F (SW1Editor, IsLaidOutAsDesigned)
{

    // getBounds() is relative to the parent. The knobs and boxes in the sections therefore count
    // from the corner of their own section, which is why cutoffKnob, rateKnob, envAmountKnob and
    // mixKnob share the position 14, 38.
    const std::pair<juce::Component*, juce::Rectangle<int>> expected[] {
        { &editor->titleLabel, { 16, 6, 168, 32 } }, { &editor->subtitleLabel, { 16, 38, 168, 12 } },
        { &editor->presetCombo, { 208, 12, 334, 32 } }, { &editor->prevButton, { 550, 12, 28, 32 } },
        { &editor->nextButton, { 582, 12, 28, 32 } }, { &editor->saveButton, { 618, 12, 56, 32 } },
        { &editor->saveAsButton, { 678, 12, 74, 32 } }, { &editor->deleteButton, { 756, 12, 56, 32 } },
        { &editor->initButton, { 816, 12, 56, 32 } }, { &editor->visualizer, { 12, 60, 856, 180 } },
        { &editor->filterSection, { 12, 248, 256, 260 } }, { &editor->lfoSection, { 276, 248, 200, 260 } },
        { &editor->envSection, { 484, 248, 220, 260 } }, { &editor->outputSection, { 712, 248, 156, 260 } },
        { &editor->cutoffKnob, { 14, 38, 70, 122 } }, { &editor->resonanceKnob, { 92, 38, 70, 122 } },
        { &editor->driveKnob, { 170, 38, 70, 122 } }, { &editor->filterTypeBox, { 14, 172, 228, 26 } },
        { &editor->slopeBox, { 14, 202, 228, 26 } }, { &editor->rateKnob, { 14, 38, 82, 122 } },
        { &editor->depthKnob, { 104, 38, 82, 122 } }, { &editor->lfoShapeBox, { 14, 172, 172, 26 } },
        { &editor->envAmountKnob, { 14, 38, 58, 122 } }, { &editor->envAttackKnob, { 80, 38, 58, 122 } },
        { &editor->envReleaseKnob, { 146, 38, 58, 122 } }, { &editor->mixKnob, { 14, 38, 60, 122 } },
        { &editor->outputKnob, { 82, 38, 60, 122 } },
    };
    for (const auto& [component, bounds] : expected)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName() << " " << component->getBounds().toString();

    // The text belongs to the default slope, index 1, in a newly made processor.
    EXPECT_EQ (editor->slopeBox.getText(), "24 dB/oct");
    EXPECT_EQ (editor->lfoShapeBox.getNumItems(), 6);
}

TEST_F (SW1Editor, StepsThroughPresetsWithoutWrapping)
{
    EXPECT_EQ (editor->presetCombo.getText(), "");
    EXPECT_EQ (editor->presetCombo.getTextWhenNothingSelected(), "Select Preset...");
    EXPECT_EQ (editor->presetCombo.getItemText (0), "[F]  Init");
    EXPECT_EQ (editor->presetCombo.getNumItems(), 10);

    // With nothing selected, the previous button lands on index 0. The second press must stay
    // there and not wrap round to index 9.
    editor->prevButton.triggerClick();
    wirebank::test::runMessageLoopFor (20);
    EXPECT_EQ (editor->getPresetManager().getCurrentIndex(), 0);
    editor->prevButton.triggerClick();
    wirebank::test::runMessageLoopFor (20);
    EXPECT_EQ (editor->getPresetManager().getCurrentIndex(), 0);

    // From index 0, nine steps reach the last of the ten presets, and the remaining three must
    // leave it at 9.
    for (int i = 0; i < 12; ++i)
        editor->selectNext();
    EXPECT_EQ (editor->getPresetManager().getCurrentIndex(), 9);
    EXPECT_EQ (editor->presetCombo.getText(), "[F]  Disco Bass");
    // Both ends are checked: loading has to change the parameter, and the knob has to follow the
    // parameter.
    EXPECT_NEAR (processor->apvts.getRawParameterValue ("cutoff")->load(), 350.0f, 0.01f);
    EXPECT_NEAR (editor->cutoffKnob.slider.getValue(), 350.0, 0.01);
}

TEST_F (SW1Editor, SavesAsksBeforeOverwritingAndDeletesWhatItAskedAbout)
{
    editor->saveEnteredName ("Keeper");
    EXPECT_TRUE (folder().getChildFile ("Keeper.swpreset").existsAsFile());
    EXPECT_EQ (editor->presetCombo.getText(), "Keeper");
    EXPECT_EQ (editor->presetCombo.getNumItems(), 11);

    // An existing name asks first; "Cancel" leaves the file as it was.
    const auto before = folder().getChildFile ("Keeper.swpreset").loadFileAsString();
    // The changed drive makes the new state differ from the file. Without it, the file would read
    // the same whether or not it was overwritten, and the comparisons below would prove nothing.
    SignalMeasures::setParameter (processor->apvts, "drive", 5.0f);
    editor->saveEnteredName ("Keeper");
    EXPECT_EQ (shownTitles, juce::StringArray { "Overwrite preset?" });
    answer (0);
    EXPECT_EQ (folder().getChildFile ("Keeper.swpreset").loadFileAsString(), before);
    editor->saveEnteredName ("Keeper");
    answer (1);
    EXPECT_NE (folder().getChildFile ("Keeper.swpreset").loadFileAsString(), before);

    // "Save" on a user preset overwrites silently.
    shownTitles.clear();
    SignalMeasures::setParameter (processor->apvts, "drive", 6.0f);
    editor->saveButton.triggerClick();
    wirebank::test::runMessageLoopFor (20);
    EXPECT_TRUE (shownTitles.isEmpty());
    // Looks for a quote followed by 6, the start of the saved drive value, so it does not matter
    // how many decimals are written.
    EXPECT_TRUE (folder().getChildFile ("Keeper.swpreset").loadFileAsString().contains ("\"6"));

    // A name the cleaning empties fails aloud.
    editor->saveEnteredName ("///");
    EXPECT_EQ (shownTitles, juce::StringArray { "Save failed" });

    // Delete asks about "Keeper"; another save meanwhile makes "Another" current; "Keeper" goes.
    shownTitles.clear();
    editor->onDeleteClicked();
    EXPECT_EQ (shownTitles, juce::StringArray { "Delete preset?" });
    // The callback is held here and not passed through answer(), so the delete question stays open
    // while another preset is saved. It must remember the file it asked about and not look up the
    // current preset when it is answered.
    auto deleteAnswer = std::move (pendingAnswer);
    editor->saveEnteredName ("Another");
    deleteAnswer (1);
    EXPECT_FALSE (folder().getChildFile ("Keeper.swpreset").exists());
    EXPECT_TRUE (folder().getChildFile ("Another.swpreset").exists());
    EXPECT_EQ (editor->presetCombo.getText(), "Another");

    // Deleting the current preset leaves no current preset; factory presets cannot go.
    editor->onDeleteClicked();
    answer (1);
    EXPECT_FALSE (folder().getChildFile ("Another.swpreset").exists());
    EXPECT_EQ (editor->presetCombo.getText(), "");
    EXPECT_EQ (editor->presetCombo.getNumItems(), 10);
    shownTitles.clear();
    editor->initButton.triggerClick();
    editor->onDeleteClicked();
    EXPECT_EQ (shownTitles, juce::StringArray { "Cannot delete" });
}

TEST_F (SW1Editor, AnswersAfterTheEditorClosedDoNothing)
{
    editor->saveEnteredName ("Stays");
    editor->onDeleteClicked();
    // The callback outlives the editor on purpose. It has to notice that its editor is gone before
    // it touches it, and agreeing with 1 must then delete nothing.
    auto lateAnswer = std::move (pendingAnswer);
    editor.reset();
    lateAnswer (1);
    EXPECT_TRUE (folder().getChildFile ("Stays.swpreset").existsAsFile());

    // A reopened editor starts with no current preset.
    openEditor();
    EXPECT_EQ (editor->presetCombo.getText(), "");
    // Ten factory presets plus "Stays", which the new editor found on disk.
    EXPECT_EQ (editor->presetCombo.getNumItems(), 11);
}

TEST (SW1FilterVisualizer, DrawsTheResponseItPromises)
{
    // Slope 0 is one filter stage and slope 1 is two, so the decibels double: 13.43 becomes 26.87.
    // The notch's exact null is reported as -120 dB, a finite floor that can be drawn, and a type
    // outside 0 to 3 gives a flat 0 dB.
    struct Case { int type, slope; float resonance; float expectedDb; };
    const Case cases[] { { 0, 0, 0.3f, 13.43f }, { 0, 1, 0.3f, 26.87f }, { 2, 0, 0.3f, 13.43f }, { 1, 0, 0.9f, 0.0f },
                         { 1, 1, 0.1f, 0.0f }, { 3, 0, 0.3f, -120.0f }, { 7, 0, 0.3f, 0.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR (FilterVisualizer::magnitudeDb (1000.0f, 1000.0f, c.resonance, c.type, c.slope), c.expectedDb, 0.05f)
            << c.type << "/" << c.slope;

    // Twelve decibels an octave below a high pass's corner, twice that at 24 dB/oct.
    EXPECT_NEAR (FilterVisualizer::magnitudeDb (125.0f, 1000.0f, 0.0f, 2, 0), -36.1f, 0.3f);
    // 125 Hz lies three octaves below 1 kHz: 3 x 12 = 36 dB for one stage and 72 dB for two, with
    // the tolerance doubled to match.
    EXPECT_NEAR (FilterVisualizer::magnitudeDb (125.0f, 1000.0f, 0.0f, 2, 1), -72.2f, 0.6f);

    // The unit is chosen before rounding: 999.9996 is below 1000, so it stays in Hz and then
    // rounds up to "1000 Hz". Whole values drop the decimal, while 440.5 keeps it.
    const std::pair<float, const char*> texts[] { { 999.9996f, "1000 Hz" }, { 1000.0f, "1.00 kHz" }, { 20000.0f, "20.00 kHz" },
                                                  { 440.5f, "440.5 Hz" }, { 20.0f, "20 Hz" } };
    for (const auto& [cutoff, text] : texts)
        EXPECT_EQ (FilterVisualizer::cutoffText (cutoff), text);
}

TEST_F (SW1Editor, SnapshotShowsTheResponseAndPanels)
{
    editor->getPresetManager().loadByIndex (1);
    const auto input = SignalMeasures::sine (220.0, 44100.0, 44100, 0.6f);
    SignalMeasures::render (*processor, { input });
    // Rendering takes place outside the message loop, so the loop runs for 60 ms to let the editor
    // catch up with the processor before its picture is taken.
    wirebank::test::runMessageLoopFor (60);

    const auto image = EditorSnapshot::take (*editor, "sw1-editor.png");

    // The envelope meter is lit by the tone (the display strip starts at 12, 60).
    EXPECT_GT (image.getPixelAt (12 + 22, 60 + 22).getBlue(), 200);
}
