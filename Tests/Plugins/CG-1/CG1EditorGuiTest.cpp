/*
 * Drives the CG-1 editor against a live processor and checks layout, drawing, meters, scope,
 * parameter links and the preset bar. The fixture prepares the processor and then opens its editor
 * on it. Tests push audio through with feed, or change parameters and presets, and then either
 * call update() directly or run the message loop so that timers and posted callbacks can act.
 * Dialogs are answered in code through exitModalState, with 1 to confirm and 0 to cancel, and
 * their results are read after the loop has run.
 */
#include "CG1AudioProcessor.h"
#include "CG1AudioProcessorEditor.h"
#include "VelourColours.h"

#include "Support/MessageLoop.h"
#include "Support/TestArtifacts.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

using CG1::LevelMeter;

namespace
{
    void runMessageLoop (int milliseconds)
    {
        wirebank::test::runMessageLoopFor (milliseconds);
    }

    juce::Component* childAt (juce::Component& parent, int index) { return parent.getChildComponent (index); }

    // Searches direct children only and returns the first button with exactly this text, or null
    // when there is none.
    juce::TextButton* buttonNamed (juce::Component& parent, const juce::String& text)
    {
        for (auto* child : parent.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
                return button;
        return nullptr;
    }

    // Sends the same sine to both channels in blocks of 512, the size given to prepareToPlay. The
    // phase runs on from block to block, since a jump would add a click of its own, but starts
    // again at zero with each call.
    void feed (CG1AudioProcessor& processor, float level, int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int block = 0; block < blocks; ++block)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (channel, i, level * (float) std::sin (0.07 * (block * 512 + i)));
            processor.processBlock (buffer, midi);
        }
    }
}

class CG1Editor : public TemporaryHomeTest
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<CG1AudioProcessor>();
        processor->prepareToPlay (44100.0, 512);
        // The cast yields null if the processor hands back another kind of editor, and the
        // assertion then stops the test before its body runs.
        editor.reset (dynamic_cast<CG1AudioProcessorEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
    }

    void TearDown() override
    {
        // The editor works on the processor, so it has to go first.
        editor.reset();
        processor.reset();
    }

    std::unique_ptr<CG1AudioProcessor> processor;
    std::unique_ptr<CG1AudioProcessorEditor> editor;
};

TEST_F (CG1Editor, IsLaidOutAsDesigned)
{

    // Children in the order they were added, with their places.
    const juce::Rectangle<int> expected[] = {
        { 12, 58, 916, 32 },                                                                          // preset bar
        { 20, 330, 105, 174 }, { 133, 330, 105, 174 }, { 246, 330, 105, 174 },                        // knobs
        { 359, 330, 105, 174 }, { 472, 330, 105, 174 }, { 585, 330, 105, 174 },
        { 24, 514, 154, 28 }, { 194, 514, 154, 28 }, { 364, 514, 154, 28 }, { 534, 514, 156, 28 },   // switches
        { 726, 353, 35, 189 }, { 769, 353, 35, 189 }, { 832, 353, 35, 189 }, { 875, 353, 35, 189 },   // level meters
        { 772, 128, 92, 189 },                                                                        // gain reduction
        { 16, 106, 682, 212 },                                                                        // scope
    };

    // The count is asserted before the loop because expected is indexed by child number; an extra
    // child would otherwise read past its end. Adding or reordering children in the editor means
    // changing this table too.
    ASSERT_EQ (editor->getNumChildComponents(), (int) std::size (expected));
    for (int i = 0; i < editor->getNumChildComponents(); ++i)
        EXPECT_EQ (childAt (*editor, i)->getBounds(), expected[i]) << "child " << i;

    auto& bar = editor->getPresetBar();
    // These places are relative to the bar, not to the editor. The last button ends at 858 + 52 =
    // 910, 6 pixels short of the bar's width of 916.
    const std::pair<const char*, juce::Rectangle<int>> buttons[] = {
        { "<", { 586, 6, 24, 20 } }, { ">", { 614, 6, 24, 20 } }, { "Save", { 642, 6, 56, 20 } },
        { "Save As...", { 702, 6, 86, 20 } }, { "Delete", { 792, 6, 62, 20 } }, { "Init", { 858, 6, 52, 20 } },
    };
    for (const auto& [text, bounds] : buttons)
    {
        auto* button = buttonNamed (bar, text);
        ASSERT_NE (button, nullptr) << text;
        EXPECT_EQ (button->getBounds(), bounds) << text;
    }
    EXPECT_EQ (bar.getPresetBox().getBounds(), juce::Rectangle<int> (6, 6, 568, 20));
}

TEST_F (CG1Editor, SnapshotShowsTheLimiterAtWork)
{
    // 40 blocks of 512 are 20480 samples, a little under half a second at 44.1 kHz, with peaks 6
    // dB above full scale.
    feed (*processor, 2.0f, 40);
    runMessageLoop (120);   // the meters' and the scope's timers

    // At scale 1.0 a pixel of the image is a pixel of the editor, so the positions tested below
    // match the layout.
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

    const auto file = getTestArtifactsFolder().getChildFile ("cg1-editor.png");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // FileOutputStream writes on at the end of a file that exists, so an image from an earlier run
    // has to go first.
    file.deleteFile();
    {
        // The inner scope closes the stream, which flushes it before the size is read.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
    EXPECT_GT (file.getSize(), 0);

    // The gold of the name in the header, and the level meters lit.
    bool nameIsGold = false;
    // One bright pixel in the name's area is enough, so small differences in how fonts are drawn
    // do not matter.
    for (int x = 28; x < 90 && ! nameIsGold; ++x)
        for (int y = 14; y < 44 && ! nameIsGold; ++y)
            nameIsGold = image.getPixelAt (x, y).getRed() > 200 && image.getPixelAt (x, y).getGreen() > 160;
    EXPECT_TRUE (nameIsGold);

    // The input meter covers x 726 to 761 and y 353 to 542, so this point is at its middle, 12
    // pixels above the bottom.
    EXPECT_GT (image.getPixelAt (743, 530).getGreen(), 120) << "input meter lit at its bottom";
}

TEST_F (CG1Editor, MetersScaleLevelsAndGainReduction)
{
    struct Case
    {
        int mode;
        float value, fraction;
    };

    // Levels are placed by decibels: full scale fills the bar, -30 dB fills half, and 4.0, about
    // +12 dB, is held at the top. Gain reduction is already in dB and fills the bar at 24, so 12
    // gives 0.5 and 40 stays at 1.
    const Case cases[] = {
        { LevelMeter::inputLevel, 1.0f, 1.0f },
        { LevelMeter::outputLevel, juce::Decibels::decibelsToGain (-30.0f), 0.5f },
        { LevelMeter::inputLevel, 0.0f, 0.0f },
        { LevelMeter::inputLevel, 4.0f, 1.0f },
        { LevelMeter::gainReduction, 12.0f, 0.5f },
        { LevelMeter::gainReduction, 24.0f, 1.0f },
        { LevelMeter::gainReduction, 40.0f, 1.0f },
        { LevelMeter::gainReduction, 0.0f, 0.0f },
    };
    for (const auto& testCase : cases)
        EXPECT_NEAR (LevelMeter::barFraction (testCase.mode, testCase.value), testCase.fraction, 1.0e-5f)
            << "mode " << testCase.mode << ", value " << testCase.value;
}

TEST_F (CG1Editor, GainReductionMeterFallsSmoothlyWhileItsHoldStays)
{
    // The meter reads these two values at each update, so they are declared before it and outlive
    // it.
    std::atomic<float> reduction { 12.0f }, hold { 12.0f };
    LevelMeter meter (reduction, LevelMeter::gainReduction, CG1::VelourColours::grColour);
    meter.setHoldSource (&hold);

    meter.update();
    EXPECT_FLOAT_EQ (meter.getDisplayValue(), 12.0f) << "instant rise";

    // With the source at zero, one update keeps 0.85 of the shown value: 12 becomes 10.2. The hold
    // value is taken over as it is, without that smoothing.
    reduction = 0.0f;
    hold = 11.9f;
    meter.update();
    EXPECT_FLOAT_EQ (meter.getDisplayValue(), 0.85f * 12.0f);
    EXPECT_FLOAT_EQ (meter.getHoldValue(), 11.9f);
}

TEST_F (CG1Editor, ScopeShowsSilenceAsFullGainAndFollowsTheAudio)
{
    auto& scope = editor->getScope();
    scope.update();
    // A gain of 1 means nothing is being reduced, so an idle scope has to start there and not at
    // zero.
    for (auto gain : scope.getGainHistory())
        ASSERT_FLOAT_EQ (gain, 1.0f);

    feed (*processor, 2.0f, 12);   // 6144 samples: more than the 4096 the scope holds
    scope.update();
    // The input peaks at 2.0, so a gain below 0.5 brings it under full scale.
    EXPECT_LT (scope.getGainHistory().back(), 0.5f);
    EXPECT_GT (juce::FloatVectorOperations::findMaximum (scope.getOutputHistory().data(), 1024), 0.5f);
}

TEST_F (CG1Editor, ControlsFollowTheParameters)
{
    auto* threshold = processor->apvts.getParameter ("threshold");
    // The host side works with 0 to 1, so -12 dB is converted through the parameter's range.
    threshold->setValueNotifyingHost (threshold->convertTo0to1 (-12.0f));
    processor->apvts.getParameter ("bypass")->setValueNotifyingHost (1.0f);
    runMessageLoop (50);

    EXPECT_DOUBLE_EQ (editor->getThresholdKnob().getSlider().getValue(), -12.0);
    EXPECT_TRUE (editor->getBypassButton().getToggleState());

    // The other direction: a synchronous notification reaches the parameter before setValue
    // returns, so no message loop is needed before the check.
    editor->getThresholdKnob().getSlider().setValue (-20.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor->apvts.getRawParameterValue ("threshold")->load(), -20.0f);
}

TEST_F (CG1Editor, PresetBarBrowsesWrapsAndShowsTheCurrentName)
{
    auto& bar = editor->getPresetBar();
    auto& box = bar.getPresetBox();
    EXPECT_EQ (box.getText(), "");
    EXPECT_EQ (box.getTextWhenNothingSelected(), juce::String::fromUTF8 ("\xe2\x80\x94 Preset \xe2\x80\x94"));
    ASSERT_EQ (box.getNumItems(), 6);
    EXPECT_EQ (box.getItemText (0), "Brickwall");

    // Asks the preset manager each time, because the box catches up only once the message loop has
    // run.
    const auto current = [this] { return processor->presetManager->getCurrentPresetName(); };

    bar.selectNext();
    EXPECT_EQ (current(), "Brickwall") << "no current name: > loads the first";
    bar.selectPrevious();
    EXPECT_EQ (current(), "Vocal Polish") << "< on the first wraps to the last";
    bar.selectNext();
    EXPECT_EQ (current(), "Brickwall") << "> on the last wraps to the first";

    bar.init();
    bar.selectPrevious();
    EXPECT_EQ (current(), "Vocal Polish") << "Init is in no list: < loads the last";

    runMessageLoop (50);
    EXPECT_EQ (box.getText(), "Vocal Polish");

    // Item ids start at 1, so 2 is the second preset. The change is announced asynchronously,
    // hence the loop before the checks.
    box.setSelectedId (2);   // a user's choice in the box
    runMessageLoop (50);
    EXPECT_EQ (current(), "Drum Bus");
    // Shows that the preset's values were loaded, not just its name.
    EXPECT_FLOAT_EQ (processor->apvts.getRawParameterValue ("threshold")->load(), -4.0f);
}

TEST_F (CG1Editor, SaveWithoutANameAsksForOneAndSavesTheTrimmedName)
{
    auto& bar = editor->getPresetBar();
    bar.save();

    auto* dialog = bar.getOpenDialog();
    ASSERT_NE (dialog, nullptr) << "Save with no current preset opens Save As";
    EXPECT_EQ (dialog->getName(), "Save Preset");
    ASSERT_NE (dialog->getTextEditor ("name"), nullptr);

    dialog->getTextEditor ("name")->setText ("  My Master  ");
    // Stands for pressing the confirm button. The save happens in the dialog's callback, which
    // arrives through the message loop.
    dialog->exitModalState (1);
    runMessageLoop (100);

    EXPECT_EQ (processor->presetManager->getCurrentPresetName(), "My Master");
    EXPECT_TRUE (CG1::PresetManager::getPresetFolder().getChildFile ("My Master.cgpreset").existsAsFile());
    EXPECT_EQ (bar.getPresetBox().getText(), "My Master");
    // The six presets from the start plus the new one.
    EXPECT_EQ (bar.getPresetBox().getNumItems(), 7);
    EXPECT_EQ (bar.getOpenDialog(), nullptr);

    // Init sets a current name, so the following save has a name to write under and opens no
    // dialog.
    bar.init();
    bar.save();
    EXPECT_EQ (bar.getOpenDialog(), nullptr) << "Save after Init writes a preset named Init";
    EXPECT_TRUE (CG1::PresetManager::getPresetFolder().getChildFile ("Init.cgpreset").existsAsFile());
}

TEST_F (CG1Editor, AFailedSaveIsReportedAndNotShownAsSaved)
{
    // A folder that already has the preset's file name makes the write fail.
    ASSERT_TRUE (CG1::PresetManager::getPresetFolder().getChildFile ("Blocked.cgpreset").createDirectory());
    auto& bar = editor->getPresetBar();
    bar.showSaveAsDialog();
    ASSERT_NE (bar.getOpenDialog(), nullptr);
    bar.getOpenDialog()->getTextEditor ("name")->setText ("Blocked");
    bar.getOpenDialog()->exitModalState (1);
    runMessageLoop (100);

    // The Save As dialog has closed by now, so the open dialog is the failure notice.
    auto* notice = bar.getOpenDialog();
    ASSERT_NE (notice, nullptr) << "the failure is said";
    EXPECT_TRUE (notice->getDescription().contains ("could not be saved")) << notice->getDescription();
    EXPECT_EQ (processor->presetManager->getCurrentPresetName(), "");
    EXPECT_EQ (bar.getPresetBox().getText(), "");
}

TEST_F (CG1Editor, DeletingTheCurrentPresetAsksFirstAndEmptiesTheBox)
{
    auto& bar = editor->getPresetBar();
    // The dialog asks about the current preset, so one has to be loaded first.
    ASSERT_TRUE (processor->presetManager->loadPreset ("Drum Bus"));
    runMessageLoop (50);

    bar.showDeleteDialog();
    auto* dialog = bar.getOpenDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getDescription(), "Delete Preset. Delete \"Drum Bus\"?");

    dialog->exitModalState (0);   // Cancel
    runMessageLoop (50);
    EXPECT_TRUE (processor->presetManager->getPresetNames().contains ("Drum Bus"));

    // The cancelled dialog is finished, so a new one is opened and fetched again instead of using
    // the old pointer.
    bar.showDeleteDialog();
    bar.getOpenDialog()->exitModalState (1);
    runMessageLoop (100);
    EXPECT_FALSE (processor->presetManager->getPresetNames().contains ("Drum Bus"));
    EXPECT_EQ (bar.getPresetBox().getText(), "");
    EXPECT_EQ (bar.getPresetBox().getNumItems(), 5);
}

TEST_F (CG1Editor, ClosingTheEditorWithADialogOpenLeavesNothingBehind)
{
    editor->getPresetBar().showSaveAsDialog();
    ASSERT_NE (editor->getPresetBar().getOpenDialog(), nullptr);
    // TearDown resets the editor again, which does nothing on an empty pointer.
    editor.reset();
    runMessageLoop (50);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    // The dialog's callback must not have saved anything on the way out.
    EXPECT_EQ (processor->presetManager->getCurrentPresetName(), "");
}
