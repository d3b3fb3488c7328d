/*
 * Tests the undoable region edits by what the lane plays before an edit, after it, and after undo
 * and redo. A table holds one row per edit, with a function that performs it and one that checks
 * the sound, and the EditTable tests put each row through the same situations: a copy beside the
 * source, regions merged or removed, the track deleted. Single tests below cover what belongs to
 * one edit, such as the fade's dialog and curves or who owns the regions of a split. Actions stay
 * in the project's undo history, so their outcome is often read from canUndo and canRedo.
 */
#include "RegionEditFixture.h"

#include "project/FadeRegionAction.h"
#include "project/MoveRegionAction.h"
#include "project/NormalizeRegionAction.h"
#include "project/ResizeRegionAction.h"
#include "project/SetGainForRegionAction.h"
#include "project/SplitRegionAction.h"
#include "ui/widgets/FadeDialog.h"

#include <functional>

namespace
{
constexpr int regionLength = 4410;   // 100 ms at 44.1 kHz

/** One undoable edit of the region at 0: made and performed by start
    (returns perform's answer); redo runs the undo manager's redo and, for
    the fade, presses Apply in the dialog it opens again. */
struct EditCase
{
    const char* name;
    // The word class in the parameter declares the fixture ahead of its definition, which follows
    // this struct.
    std::function<bool (class RegionEditActionsTest&, AudioRegion*)> start;
    // Both vectors start at lane position 0, so an index into them is a sample position.
    std::function<void (const std::vector<float>& before, const std::vector<float>& after)> check;
};

class RegionEditActionsTest : public RegionEditFixture
{
public:
    // Filled by the launchDialog hook in place of a window on screen. Null means that no dialog
    // was asked for since the last reset, which several tests rely on.
    std::unique_ptr<FadeDialog> openedDialog;

    // The caller passes the action on to performAction, which gives it to the undo manager. The
    // hooks capture this fixture, so the action must be gone before the fixture is; TearDown
    // clears the history for that reason.
    FadeRegionAction* makeFade()
    {
        auto* action = new FadeRegionAction (&navigator);
        action->launchDialog = [this] (std::unique_ptr<FadeDialog> dialog) { openedDialog = std::move (dialog); };
        action->showError = [this] (const juce::String& text) { errors.add (text); };
        return action;
    }

    /** Answers the open fade dialog with 10 ms in, 20 ms out, linear. */
    void applyOpenedFade()
    {
        // A failed assertion leaves just this helper, and the calling test carries on.
        ASSERT_NE (openedDialog, nullptr);
        openedDialog->fadeInEditor.setText ("10", false);
        openedDialog->fadeOutEditor.setText ("20", false);
        // triggerClick posts the click instead of running it, so the message loop has to run for a
        // moment before the fade is applied.
        openedDialog->applyButton.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    juce::StringArray errors;
};

std::vector<EditCase> editCases()
{
    return {
        { "move",
          [] (RegionEditActionsTest& t, AudioRegion* r) { return t.performAction (new MoveRegionAction (r, 0, 1000)); },
          [] (const auto& before, const auto& after)
          {
              EXPECT_EQ (after[999], 0.0f);
              EXPECT_EQ (after[1000], before[0]);   // an audio region starts where it was moved to
          } },
        { "resize",
          [] (RegionEditActionsTest& t, AudioRegion* r)
          {
              return t.performAction (new ResizeRegionAction (r, r->captureResizeState(), { 100, 100, 200 }));
          },
          [] (const auto& before, const auto& after)
          {
              // The region now starts 100 later and is trimmed by 100, so its remaining 200
              // samples play where they did before: 100 to 299 unchanged, silence on both sides.
              EXPECT_EQ (after[99], 0.0f);
              EXPECT_EQ (after[100], before[100]);
              EXPECT_EQ (after[299], before[299]);
              EXPECT_EQ (after[300], 0.0f);
          } },
        { "gain",
          [] (RegionEditActionsTest& t, AudioRegion* r) { return t.performAction (new SetGainForRegionAction (r, 1.0f, 0.5f)); },
          [] (const auto& before, const auto& after) { EXPECT_FLOAT_EQ (after[1000], 0.5f * before[1000]); } },
        { "normalise",
          [] (RegionEditActionsTest& t, AudioRegion*) { return t.performAction (new NormalizeRegionAction (&t.navigator)); },
          [] (const auto& before, const auto& after)
          {
              // Counting samples rise steadily, so the last one is the peak: 4410 * 1.0e-4 =
              // 0.441. Sample 1000 goes from 0.1001 to about 0.227.
              const float peak = before[regionLength - 1];
              EXPECT_FLOAT_EQ (after[regionLength - 1], 1.0f);
              EXPECT_FLOAT_EQ (after[1000], before[1000] / peak);
          } },
        { "fade",
          [] (RegionEditActionsTest& t, AudioRegion*)
          {
              // perform answers true once the dialog is open; the audio does not change until
              // Apply is pressed, so the order of these two calls matters.
              const bool performed = t.performAction (t.makeFade());
              t.applyOpenedFade();
              return performed;
          },
          [] (const auto& before, const auto& after)
          {
              EXPECT_EQ (after[0], 0.0f);
              // At 44.1 kHz, 10 ms are 441 samples and 20 ms are 882. The fade-in multiplies
              // sample i by i / 441, so it is silent at 0 and reaches full level at 441.
              EXPECT_FLOAT_EQ (after[220], before[220] * (220.0f / 441.0f));
              EXPECT_EQ (after[441], before[441]);
              EXPECT_FLOAT_EQ (after[regionLength - 882], before[regionLength - 882]);
              // The fade-out starts at full level 882 samples before the end and its last sample
              // keeps 1/882 of its level, so it does not quite reach zero.
              EXPECT_FLOAT_EQ (after[regionLength - 1], before[regionLength - 1] * (1.0f - 881.0f / 882.0f));
          } },
        { "split",
          [] (RegionEditActionsTest& t, AudioRegion* r)
          {
              // splitRegion creates and performs its action itself, so there is no answer to
              // return here. One region more on the lane is the sign that it worked.
              const auto regionsBefore = t.track->getRegions().size();
              r->selected = true;
              t.track->playPosition = 1000;
              t.track->splitRegion();
              return t.track->getRegions().size() == regionsBefore + 1;
          },
          [] (const auto& before, const auto& after) { EXPECT_EQ (after, before); } },
    };
}

// GoogleTest finds this function by its name and signature when it prints a parameter, and would
// otherwise show the raw bytes of the struct.
void PrintTo (const EditCase& c, std::ostream* os) { *os << c.name; }

class EditTable : public RegionEditActionsTest, public ::testing::WithParamInterface<EditCase> {};
} // namespace

TEST_P (EditTable, PerformUndoRedoChangeWhatTheTrackPlays)
{
    auto* region = addCounting (0, regionLength);
    // 6000 samples reach past the region's end even after the move, which shifts it from 4410 to
    // 5410.
    const auto before = heard (0, 6000);

    ASSERT_TRUE (GetParam().start (*this, region));
    const auto after = heard (0, 6000);
    GetParam().check (before, after);

    ASSERT_TRUE (undoManager().undo());
    EXPECT_EQ (heard (0, 6000), before);

    // Noted before the reset, since the dialog left from the first perform is what tells the fade
    // from the other edits.
    const bool isFade = openedDialog != nullptr;
    // The old dialog has to go, so that applyOpenedFade finds the one redo opens or fails.
    openedDialog.reset();
    ASSERT_TRUE (undoManager().redo());

    if (isFade)
        applyOpenedFade();   // redo opens the dialog again for the same region

    EXPECT_EQ (heard (0, 6000), after);
}

TEST_P (EditTable, ACopyKeepsItsSoundWhileItsSourceIsEditedAndUndone)
{
    auto* region = addCounting (0, regionLength);
    ASSERT_NE (track->pasteRegion (region, 20000), nullptr);
    track->playPosition = 0;   // the edits act on the source under the play position
    const auto copyBefore = heard (20000, 26000);
    const auto sourceBefore = heard (0, 6000);
    // The copy must sound like the source at first, or the comparisons after the edit would prove
    // nothing about the two being separate.
    ASSERT_EQ (copyBefore, sourceBefore);

    ASSERT_TRUE (GetParam().start (*this, region));
    GetParam().check (sourceBefore, heard (0, 6000));
    EXPECT_EQ (heard (20000, 26000), copyBefore) << "the edit reached the copy";

    ASSERT_TRUE (undoManager().undo());
    EXPECT_EQ (heard (20000, 26000), copyBefore);
    EXPECT_EQ (heard (0, 6000), sourceBefore);
}

TEST_P (EditTable, AnEditWhoseRegionWasMergedAwayChangesNothing)
{
    auto* region = addCounting (0, regionLength);
    ASSERT_TRUE (GetParam().start (*this, region));
    // Leaves the edit waiting to be redone while its region is still on the lane; the merge below
    // then takes the region away.
    ASSERT_TRUE (undoManager().undo());

    // Every region of the lane merged into one new region: the edited one is gone.
    addCounting (20000, 100);

    // Adding the second region moved the selected mark to it, so the mark is set on both again for
    // the merge.
    for (auto& r : track->getRegions())
        r->selected = true;

    ASSERT_TRUE (track->mergeSelectedRegions());
    const auto merged = heard (0, 21000);
    // Emptied so that a null pointer after the redo shows that no new fade dialog was opened.
    openedDialog.reset();

    undoManager().redo();   // must not reach the merged regions
    EXPECT_FALSE (undoManager().canUndo());   // the failed redo emptied the history
    EXPECT_EQ (openedDialog, nullptr);
    EXPECT_EQ (heard (0, 21000), merged);
}

TEST_P (EditTable, AnEditWhoseTrackWasDeletedAnswersFalse)
{
    auto* region = addCounting (0, regionLength);
    ASSERT_TRUE (GetParam().start (*this, region));

    int index = -1;
    // detachTrack hands the lane over to the caller, so the reset below deletes it together with
    // its regions while the undo history still refers to them.
    auto detached = navigator.detachTrack (track, index);
    ASSERT_NE (detached, nullptr);
    detached.reset();   // the lane and its regions are deleted
    // The fixture's pointer would otherwise refer to the deleted lane.
    track = nullptr;

    undoManager().undo();
    EXPECT_FALSE (undoManager().canRedo());   // the failed undo emptied the history
}

TEST_P (EditTable, AnEditWhoseRegionWasRemovedAnswersFalse)
{
    auto* region = addCounting (0, regionLength);
    ASSERT_TRUE (GetParam().start (*this, region));

    // Removal goes by the dragger's selection, not the selected mark. After a split there are two
    // regions, so the loop picks them all.
    for (auto& r : track->getRegions())
        selectInDragger (r.get());

    track->removeSelectedRegions();
    // The lane must let go of its current region too, or it would keep a pointer to a deleted one.
    EXPECT_EQ (track->currentRegion, nullptr);
    undoManager().undo();
    EXPECT_FALSE (undoManager().canRedo());   // the failed undo emptied the history
    EXPECT_EQ (heard (0, 6000), std::vector<float> (6000, 0.0f));
}

// The row's name becomes the end of the test's name, so names in the table have to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P (Edits, EditTable, ::testing::ValuesIn (editCases()),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
TEST_F (RegionEditActionsTest, RedoNormalisesTheRegionFirstActedOnNotTheOneUnderThePlayPosition)
{
    auto* first = addCounting (0, 1000, 1.0e-4f);
    auto* second = addCounting (2000, 1000, 2.0e-4f);
    track->playPosition = 10;

    ASSERT_TRUE (performAction (new NormalizeRegionAction (&navigator)));
    ASSERT_TRUE (undoManager().undo());
    const auto secondBefore = heard (2000, 3000);

    // Position 2010 lies in the second region, which runs from 2000 to 2999. Redo has to use the
    // region remembered from the first perform and not look again.
    track->playPosition = 2010;
    ASSERT_TRUE (undoManager().redo());

    EXPECT_FLOAT_EQ (track->getSample (0, 999), 1.0f);
    EXPECT_EQ (heard (2000, 3000), secondBefore);
    EXPECT_EQ (first->getAudio()->getMagnitude (0, 0, 1000), 1.0f);
    EXPECT_NE (second->getAudio()->getMagnitude (0, 0, 1000), 1.0f);
}

TEST_F (RegionEditActionsTest, UndoAfterTheAudioShrankRestoresOnlyWhatStillFits)
{
    auto* region = addCounting (0, 1000);
    ASSERT_TRUE (performAction (new NormalizeRegionAction (&navigator)));

    // Something else (a tempo stretch, a pitch change) replaced the audio by a shorter one.
    auto shorter = std::make_shared<juce::AudioBuffer<float>> (1, 400);
    // The new buffer is silent, mono and 400 samples long, while the undo data holds two channels
    // of 1000. Whatever sounds after the undo was therefore written back by it.
    shorter->clear();
    region->setAudio (shorter);

    ASSERT_TRUE (undoManager().undo());
    ASSERT_EQ (region->getAudio()->getNumSamples(), 400);
    ASSERT_EQ (region->getAudio()->getNumChannels(), 1);
    // The old sample 399 was 400 * 1.0e-4 = 0.04. Undo fills the 400 samples there are and does
    // not bring back the old length or the second channel.
    EXPECT_FLOAT_EQ (region->getAudio()->getSample (0, 399), 400.0e-4f);
}

TEST_F (RegionEditActionsTest, FadeAndNormaliseRefuseWhatTheyCannotEdit)
{
    // No region under the play position.
    track->playPosition = 50000;
    // A refused action answers false and does not enter the history, as canUndo confirms at the
    // end.
    EXPECT_FALSE (performAction (makeFade()));
    EXPECT_FALSE (performAction (new NormalizeRegionAction (&navigator)));

    // A MIDI region under it.
    auto* midiLane = navigator.addTrack (Track::MIDI, 44100.0);
    midiLane->addMidiRegion (44100.0, 0, 1000);
    midiLane->playPosition = 10;
    EXPECT_FALSE (performAction (makeFade()));
    EXPECT_FALSE (performAction (new NormalizeRegionAction (&navigator)));

    // No lane at all.
    TrackNavigator empty;
    auto* orphan = new FadeRegionAction (&empty);
    orphan->showError = [this] (const juce::String& text) { errors.add (text); };
    EXPECT_FALSE (performAction (orphan));

    // Three texts for five refusals: each refused fade reports one through its hook, while the
    // normalise actions here have no such hook.
    EXPECT_EQ (errors, juce::StringArray ({ "No region selected.", "Selected region is not an audio region.", "No track selected." }));
    EXPECT_FALSE (undoManager().canUndo());
    EXPECT_EQ (openedDialog, nullptr);
}

TEST_F (RegionEditActionsTest, FadeCurvesAndLengthsFollowTheDialog)
{
    juce::AudioBuffer<float> ones (1, 8820);
    ones.clear();

    for (int i = 0; i < 8820; ++i)
        ones.setSample (0, i, 1.0f);

    // The arguments are the audio, the fade-in and fade-out lengths in samples, and the curve. On
    // samples of 1.0 the result is the gain itself.
    const auto linear = FadeRegionAction::faded (ones, 4410, 4410, FadeRegionAction::linear);
    const auto squared = FadeRegionAction::faded (ones, 4410, 0, FadeRegionAction::exponential);
    const auto tooLong = FadeRegionAction::faded (ones, 9000, 100, FadeRegionAction::linear);

    EXPECT_EQ (linear->getSample (0, 0), 0.0f);
    EXPECT_FLOAT_EQ (linear->getSample (0, 2205), 0.5f);
    EXPECT_NEAR (linear->getSample (0, 8819), 1.0f / 4410.0f, 1.0e-7f);
    // Halfway through the fade-in the linear gain is 0.5, and the exponential curve squares it to
    // 0.25.
    EXPECT_FLOAT_EQ (squared->getSample (0, 2205), 0.25f);
    EXPECT_EQ (squared->getSample (0, 8819), 1.0f);
    EXPECT_EQ (tooLong->getSample (0, 0), 1.0f);             // the fade-in longer than the audio is skipped
    EXPECT_FLOAT_EQ (tooLong->getSample (0, 8720), 1.0f);    // the fade-out is still applied
    // The fade-out covers samples 8720 to 8819, so the last one has the gain 1 - 99/100 = 0.01.
    EXPECT_NEAR (tooLong->getSample (0, 8819), 0.01f, 1.0e-7f);
    // With both lengths zero there is nothing to change, and null is returned in place of a copy.
    EXPECT_EQ (FadeRegionAction::faded (ones, 0, 0, FadeRegionAction::linear), nullptr);
}

TEST_F (RegionEditActionsTest, CancelledFadeStaysUndoableAndChangesNothing)
{
    addCounting (0, 1000);
    const auto before = heard (0, 1000);
    ASSERT_TRUE (performAction (makeFade()));
    ASSERT_NE (openedDialog, nullptr);
    openedDialog->cancelButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_EQ (heard (0, 1000), before);
    // The action was performed when the dialog opened, so it is in the history although nothing
    // was faded. Its undo must succeed with no audio to restore.
    EXPECT_TRUE (undoManager().canUndo());
    EXPECT_TRUE (undoManager().undo());
    EXPECT_EQ (heard (0, 1000), before);
}

TEST_F (RegionEditActionsTest, SplitActionOwnsWhicheverRegionsAreOffTheTrack)
{
    auto* region = addCounting (0, 1000);
    region->selected = true;
    track->playPosition = 500;
    track->splitRegion();
    ASSERT_EQ (track->getRegions().size(), 2u);
    auto* left = track->getRegions()[0].get();
    auto* right = track->getRegions()[1].get();
    EXPECT_EQ (left->getStartPosition(), 0);
    // The cut is moved down from 500 to a multiple of 128: 3 * 128 = 384.
    EXPECT_EQ (right->getStartPosition(), 384);
    EXPECT_TRUE (navigator.dragger.isSelected (left));
    EXPECT_TRUE (navigator.dragger.isSelected (right));

    // A SafePointer turns null when its component is deleted, which shows who was destroyed below
    // without touching freed memory.
    juce::Component::SafePointer<Region> watchRegion (region), watchLeft (left);

    // Each undo and redo swaps the whole region and its halves between the lane and the action.
    // Going round twice shows that nothing is deleted or owned twice on the way.
    undoManager().undo();
    undoManager().redo();
    undoManager().undo();
    undoManager().redo();
    EXPECT_EQ (track->getRegions().size(), 2u);

    undoManager().clearUndoHistory();   // destroys the action while the split is in force
    EXPECT_EQ (watchRegion.getComponent(), nullptr);
    // The left half is on the lane, so it outlives the action, and it is still the object first
    // seen above: redo puts the same halves back. The whole region was off the lane and went with
    // the action.
    EXPECT_NE (watchLeft.getComponent(), nullptr);
}

TEST_F (RegionEditActionsTest, ANewStartReachesPlaybackWhoeverSetsIt)
{
    // The console's "set" moves with (false, false, true); drags and resizes
    // with the other flag sets. Each must be heard from the new start at once.
    struct Case { bool keepPrevious, notify, alignToBuffer; juce::int64 heardFrom; };

    // With alignToBuffer the start 1000 is lowered to 7 * 128 = 896; without it the region is
    // heard from 1000 exactly.
    for (const auto& c : { Case { false, false, true, 896 }, Case { true, true, false, 1000 }, Case { false, false, false, 1000 } })
    {
        SCOPED_TRACE (testing::Message() << c.keepPrevious << c.notify << c.alignToBuffer);
        auto* region = addCounting (0, regionLength);
        const auto before = heard (0, 6000);

        region->setSampleOffset (1000, c.keepPrevious, c.notify, c.alignToBuffer);

        const auto after = heard (0, 6000);
        EXPECT_EQ (after[0], 0.0f) << "the old start still plays";
        EXPECT_EQ (after[(size_t) c.heardFrom], before[0]);
        EXPECT_EQ (after[(size_t) c.heardFrom + 100], before[100]);

        region->setSampleOffset (0, false, false, false);
        EXPECT_EQ (heard (0, 6000), before) << "moving back is heard too";

        // Empties the lane for the next row, through the dragger because removal goes by its
        // selection.
        for (auto& r : track->getRegions())
            selectInDragger (r.get());
        track->removeSelectedRegions();
    }
}
