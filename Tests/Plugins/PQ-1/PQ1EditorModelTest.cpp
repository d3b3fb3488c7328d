/*
 * Drives the step grid model and the kit row by calling their methods directly, then checks the
 * sequencer, the preset manager and the files behind them. Grid edits go from pointer positions
 * through the model into the shared sequencer state, where the tests read them back. A press comes
 * first, and each later drag gets both the current point and the point of that press. Kit row
 * actions go through the preset manager to the kit folder and the engine's pads, and the combo has
 * to follow. Where a dialog is answered, the message loop must run before the result can be
 * checked.
 */
#include "PQ1Fixture.h"
#include "PQ1PresetBar.h"
#include "PQ1StepGridModel.h"
#include "Support/MessageLoop.h"

// The step grid's editing and the kit row's logic, driven without a window.
class PQ1StepGridEditing : public ::testing::Test
{
protected:
    PQ1StepGridEditing() { model.setSize (1132.0f, 254.0f); }   // the grid at the editor's size

    juce::Point<float> centreOf (int track, int step) const { return model.cellBounds (track, step).getCentre(); }
    bool isOn (int track, int step) const { return sequencer.steps[(size_t) track][(size_t) step].on.load(); }
    float velocity (int track, int step) const { return sequencer.steps[(size_t) track][(size_t) step].velocity.load(); }

    // Declared before the model, which is constructed from it: members are built in declaration
    // order and destroyed in reverse.
    PQ1::SequencerState sequencer;
    PQ1::StepGridModel model { sequencer };
};

TEST_F (PQ1StepGridEditing, AClickTogglesAndADragPaintsTheFirstClicksState)
{
    // The cells begin 70 px from the left, so 1132 - 70 - 1056 leaves 6 px at the right.
    // Vertically, 254 - 242 leaves 12 px outside the 16 rows.
    EXPECT_FLOAT_EQ (model.cellsWidth(), 1056.0f);
    EXPECT_FLOAT_EQ (model.rowHeight(), 242.0f / 16.0f);

    EXPECT_TRUE (model.press (centreOf (3, 2), false));
    EXPECT_TRUE (isOn (3, 2));
    // The press decides the paint state and the drags only repeat it. Step 2 was off, so steps 3
    // to 7 are switched on rather than toggled.
    for (int step = 3; step < 8; ++step)
        model.drag (centreOf (3, step), centreOf (3, 2));
    for (int step = 2; step < 8; ++step)
        EXPECT_TRUE (isOn (3, step)) << step;

    // Starting on an on step turns the crossed steps off.
    EXPECT_TRUE (model.press (centreOf (3, 4), false));
    model.drag (centreOf (3, 5), centreOf (3, 4));
    model.drag (centreOf (3, 6), centreOf (3, 4));
    EXPECT_FALSE (isOn (3, 4));
    EXPECT_FALSE (isOn (3, 6));
    // The drag stopped at step 6, so step 7 keeps the state from the first stroke.
    EXPECT_TRUE (isOn (3, 7));

    // Outside the cells nothing happens.
    EXPECT_FALSE (model.press ({ 40.0f, 50.0f }, false));
    // These two points lie within the cells horizontally, but one is above the first row and the
    // other below the last.
    EXPECT_FALSE (model.press ({ 500.0f, 2.0f }, false));
    EXPECT_FALSE (model.press ({ 500.0f, 250.0f }, false));
}

TEST_F (PQ1StepGridEditing, AModifiedPressSwitchesOnAndADragSetsTheVelocity)
{
    const auto cell = model.cellBounds (5, 9);
    EXPECT_TRUE (model.press (cell.getCentre(), true));
    EXPECT_TRUE (isOn (5, 9));
    EXPECT_FLOAT_EQ (velocity (5, 9), 0.8f);   // switching on keeps the velocity

    // Inside the pressed cell the pointer's height sets the velocity directly. Outside it the
    // distance from the press counts: the expected values fit 0.5 + rise / 250, so 50 px up gives
    // 0.7 and 125 px up gives 1.0. Results stay within 0.05 to 1.0, which is why 300 px down ends
    // at 0.05.
    struct Case { juce::Point<float> pointer; float expected; };
    const auto press = cell.getCentre();
    for (const auto& c : { Case { { press.x, cell.getY() }, 1.0f },                    // the cell's top edge
                           Case { { press.x, cell.getBottom() - 0.01f }, 0.05f },       // its bottom edge
                           Case { { press.x + 200.0f, press.y - 50.0f }, 0.7f },        // 50 px up, outside
                           Case { { press.x + 200.0f, press.y - 125.0f }, 1.0f },
                           Case { { press.x + 200.0f, press.y + 300.0f }, 0.05f } })
    {
        // The cases share one press and run in order. The 0.7 case follows one that left 0.05, so
        // a drag must not build on the velocity set before it.
        model.drag (c.pointer, press);
        EXPECT_NEAR (velocity (5, 9), c.expected, 0.002f) << c.pointer.toString();
        // Even the lowest velocity leaves the step on; a modified drag never switches it off.
        EXPECT_TRUE (isOn (5, 9));
    }
}

TEST_F (PQ1StepGridEditing, ALoopOfFourStepsNarrowsTheColumnsAndRandomAndClearKeepTheirBounds)
{
    sequencer.numSteps = 4;
    // The loop's steps share the full width, so four steps are 264 px wide each instead of 66 px.
    EXPECT_FLOAT_EQ (model.columnWidth(), 1056.0f / 4.0f);
    EXPECT_FALSE (model.press ({ 70.0f + 1056.0f + 1.0f, 20.0f }, false));
    // 70 + 3.5 x 264 = 994, the middle of the fourth column, which is step index 3.
    EXPECT_TRUE (model.press ({ 70.0f + 3.5f * 264.0f, 20.0f }, false));
    EXPECT_TRUE (isOn (0, 3));

    // Step 10 lies outside the loop of four and serves as a marker: randomise must leave it alone,
    // while clear must reach it.
    sequencer.steps[2][10].on = true;
    // The fixed seed makes the pattern repeatable, so the bounds on the count below cannot fail by
    // chance.
    juce::Random random (42);
    model.randomise (random);
    int onSteps = 0;
    for (int track = 0; track < 16; ++track)
        for (int step = 0; step < 4; ++step)
            if (isOn (track, step))
            {
                ++onSteps;
                EXPECT_GE (velocity (track, step), 0.6f);
            }
            else
                EXPECT_FLOAT_EQ (velocity (track, step), 0.8f);
    // 16 tracks x 4 steps give 64 cells, and the pattern must be neither nearly empty nor mostly
    // full.
    EXPECT_GT (onSteps, 8);
    EXPECT_LT (onSteps, 40);
    EXPECT_TRUE (isOn (2, 10));   // beyond the loop: kept

    model.clear();
    // Clear covers all 16 steps, not just the loop, and puts velocities back to 0.8 as well as
    // switching steps off.
    for (int track = 0; track < 16; ++track)
        for (int step = 0; step < 16; ++step)
        {
            EXPECT_FALSE (isOn (track, step));
            EXPECT_FLOAT_EQ (velocity (track, step), 0.8f);
        }
}

class PQ1KitRow : public PQ1Fixture
{
protected:
    juce::StringArray items() const
    {
        juce::StringArray texts;
        for (int index = 0; index < bar.presetCombo.getNumItems(); ++index)
            texts.add (bar.presetCombo.getItemText (index));
        return texts;
    }

    // Built after the inherited processor and destroyed before it, so the preset manager it was
    // given outlives it.
    PQ1::PresetBar bar { processor.presetManager };
};

TEST_F (PQ1KitRow, ListsInitAloneUntilAKitIsSavedAndStepsAroundTheList)
{
    EXPECT_EQ (items(), juce::StringArray { "Init" });
    EXPECT_EQ (bar.presetCombo.getSelectedId(), 1);
    EXPECT_EQ (bar.proposedSaveName(), "My Kit");
    // With Init as the only entry, stepping either way wraps back to Init.
    bar.stepForward();
    bar.stepBackward();
    EXPECT_EQ (processor.presetManager.getCurrentPresetName(), "Init");

    juce::String failure;
    // A loaded pad gives the kits audible content, so later steps can tell a real load from a mere
    // change of name.
    ASSERT_TRUE (processor.engine.loadPadSample (0, constantWav()));
    EXPECT_EQ (bar.saveKitNamed ("  Groove  ", failure), PQ1::PresetBar::SaveOutcome::saved);
    EXPECT_TRUE (processor.presetManager.getUserPresetDirectory().getChildFile ("Groove.pq1preset").existsAsFile());
    EXPECT_EQ (bar.saveKitNamed ("Blues", failure), PQ1::PresetBar::SaveOutcome::saved);
    // Kits are listed by name after Init, not in the order saved. The extra parentheses keep the
    // macro from splitting the list at its commas.
    EXPECT_EQ (items(), (juce::StringArray { "Init", "Blues" , "Groove" }));
    EXPECT_EQ (bar.presetCombo.getText(), "Blues");
    EXPECT_EQ (bar.proposedSaveName(), "Blues");

    bar.stepForward();    // Blues -> Groove
    EXPECT_EQ (processor.presetManager.getCurrentPresetName(), "Groove");
    bar.stepForward();    // the last wraps to Init
    EXPECT_EQ (processor.presetManager.getCurrentPresetName(), "Init");
    // Going to Init empties the pads, and going back to Groove brings the sample in again from the
    // saved kit.
    EXPECT_FALSE (processor.engine.pads[0].hasSample());
    bar.stepBackward();   // Init goes to the last kit
    EXPECT_EQ (processor.presetManager.getCurrentPresetName(), "Groove");
    EXPECT_TRUE (processor.engine.pads[0].hasSample());

    // The combo loads what is chosen, but not while it is refilled.
    bar.presetCombo.setSelectedId (2, juce::sendNotificationSync);
    // Id 2 is Blues, as ids count from 1 with Init first. The synchronous notification runs the
    // load before setSelectedId returns, so no message loop is needed.
    EXPECT_EQ (processor.presetManager.getCurrentPresetName(), "Blues");
    bar.suppressComboChange = true;
    bar.presetCombo.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (processor.presetManager.getCurrentPresetName(), "Blues");
}

TEST_F (PQ1KitRow, SavingRefusesBlankAndReservedNamesAndReportsAFailedWrite)
{
    juce::String failure;
    EXPECT_EQ (bar.saveKitNamed ("   ", failure), PQ1::PresetBar::SaveOutcome::nothing);
    EXPECT_EQ (bar.saveKitNamed ("Init", failure), PQ1::PresetBar::SaveOutcome::reserved);
    // Neither refusal touches the disk: the kit folder is created only once a save goes ahead.
    EXPECT_FALSE (processor.presetManager.getUserPresetDirectory().exists());
    // The reserved name is compared with case, so "init" is an ordinary kit name.
    EXPECT_EQ (bar.saveKitNamed ("init", failure), PQ1::PresetBar::SaveOutcome::saved);

    // A name with a path in it stays inside the kit folder.
    EXPECT_EQ (bar.saveKitNamed ("../../escape", failure), PQ1::PresetBar::SaveOutcome::saved);
    // The search is not recursive, so both files, from "init" and from the path-like name, must
    // lie directly in the folder.
    EXPECT_EQ (processor.presetManager.getUserPresetDirectory().findChildFiles (juce::File::findFiles, false).size(), 2);

    // A write that cannot land (the kit folder's place is taken by a file) is reported; the current kit stays.
    const auto current = processor.presetManager.getCurrentPresetName();
    const auto folder = processor.presetManager.getUserPresetDirectory();
    // The folder must go first, because a file cannot be written where a directory stands.
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));
    EXPECT_EQ (bar.saveKitNamed ("Locked Out", failure), PQ1::PresetBar::SaveOutcome::failed);
    EXPECT_TRUE (failure.isNotEmpty());
    EXPECT_EQ (processor.presetManager.getCurrentPresetName(), current);
    EXPECT_FALSE (processor.presetManager.userPresetNames.contains ("Locked Out"));
}

TEST_F (PQ1KitRow, DeletingTheCurrentKitKeepsTheSoundAndShowsInit)
{
    juce::String failure;
    ASSERT_TRUE (processor.engine.loadPadSample (4, constantWav()));
    processor.sequencer.steps[4][0].on = true;
    ASSERT_EQ (bar.saveKitNamed ("Hats", failure), PQ1::PresetBar::SaveOutcome::saved);

    // Deleting the current kit only changes the name shown to Init. Unlike stepping to Init, it
    // leaves the pads and steps as they are, so unsaved work survives.
    bar.deleteKitNamed ("Hats");
    EXPECT_FALSE (processor.presetManager.fileForPresetName ("Hats").exists());
    EXPECT_EQ (processor.presetManager.getCurrentPresetName(), "Init");
    EXPECT_EQ (items(), juce::StringArray { "Init" });
    EXPECT_EQ (bar.presetCombo.getSelectedId(), 1);
    EXPECT_TRUE (processor.engine.pads[4].hasSample());
    EXPECT_TRUE (processor.sequencer.steps[4][0].on.load());

    // Gone already: the rescan drops it all the same.
    ASSERT_EQ (bar.saveKitNamed ("Ghost", failure), PQ1::PresetBar::SaveOutcome::saved);
    // The file is removed without telling the manager, so its list still holds Ghost when the
    // delete is asked for.
    ASSERT_TRUE (processor.presetManager.fileForPresetName ("Ghost").deleteFile());
    bar.deleteKitNamed ("Ghost");
    EXPECT_EQ (processor.presetManager.getCurrentPresetName(), "Init");
    EXPECT_TRUE (processor.presetManager.userPresetNames.isEmpty());
}

TEST_F (PQ1KitRow, AClosedRowLeavesNoCallbacksAndItsDialogClosesWithIt)
{
    // Held by pointer so the row can be destroyed in mid-test while the manager lives on.
    auto row = std::make_unique<PQ1::PresetBar> (processor.presetManager);
    row->showSaveDialog();
    ASSERT_NE (row->saveDialog, nullptr);
    EXPECT_EQ (row->saveDialog->getTextEditorContents ("name"), "My Kit");
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);

    row.reset();
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    // Each callback is a single slot that the closing row must empty, or the manager would call
    // into a destroyed object.
    EXPECT_TRUE (processor.presetManager.onPresetListChanged == nullptr);
    EXPECT_TRUE (processor.presetManager.onCurrentPresetChanged == nullptr);
    // The reset would fire a leftover callback, and running the loop gives anything still queued
    // the chance to arrive.
    processor.presetManager.resetToInit();
    wirebank::test::runMessageLoopFor (30);
}

TEST_F (PQ1KitRow, TheSaveDialogSavesWhatIsTypedWhenAnswered)
{
    bar.showSaveDialog();
    bar.saveDialog->getTextEditor ("name")->setText ("  Typed Kit ");
    // The dialog's result is delivered asynchronously, so the save happens only while the message
    // loop runs.
    bar.saveDialog->exitModalState (1);
    wirebank::test::runMessageLoopFor (50);
    EXPECT_EQ (bar.saveDialog, nullptr);
    EXPECT_EQ (processor.presetManager.getCurrentPresetName(), "Typed Kit");
    EXPECT_EQ (bar.presetCombo.getText(), "Typed Kit");
}
