/*
 * Drives the TN-1 editor as a user would, by clicks, combo choices and typed names, and checks the
 * outcome in the components, the parameters and the preset folder. Clicks and list updates arrive
 * through the message loop, so tests run it for a few milliseconds before they look. The fixture
 * records message boxes and keeps their answer callback, which lets a test choose when, or
 * whether, to answer. The visualizer's interval texts and particle limits are tested without an
 * editor.
 */
#include <gtest/gtest.h>

#include "PitchVisualizer.h"
#include "TN1AudioProcessor.h"
#include "TN1AudioProcessorEditor.h"
#include "Support/MessageLoop.h"
#include "Support/TemporaryHome.h"
#include "../Effects/EditorSnapshot.h"
#include "../Effects/SignalMeasures.h"

// Holds a prepared processor with an open editor in a temporary home, so presets saved by one test
// don't reach the next.
class TN1Editor : public TemporaryHomeTest
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<TN1AudioProcessor>();
        processor->prepareToPlay (44100.0, 512);
        // Must stay last: a failed ASSERT in openEditor() returns only from that function, and
        // SetUp() would carry on with a null editor. GoogleTest then skips the test body.
        openEditor();
    }

    void TearDown() override
    {
        // The editor refers to the processor, so it has to go first. A test may have closed the
        // editor already; resetting an empty pointer does nothing.
        editor.reset();
        processor.reset();
    }

    void openEditor()
    {
        // createEditor() hands over ownership, and the fixture keeps the editor under its concrete
        // type to reach its components.
        editor.reset (dynamic_cast<TN1AudioProcessorEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        // Message boxes are recorded and answered here, never shown.
        editor->showMessageBox = [this] (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
        {
            shownTitles.add (options.getTitle());
            shownMessages.add (options.getMessage());
            // Kept, not called, so the question stays open until a test answers it. A box without
            // a callback leaves this empty.
            pendingAnswer = std::move (onResult);
        };
    }

    juce::File folder() const { return home().getChildFile (".config/TN-1/Presets"); }
    PresetManager& presets() { return processor->presetManager; }
    // Gives the value in the parameter's own units, such as semitones, not in the range 0 to 1.
    float valueOf (const char* id) { return processor->apvts.getRawParameterValue (id)->load(); }

    juce::StringArray comboItems()
    {
        juce::StringArray items;
        for (int i = 0; i < editor->presetCombo.getNumItems(); ++i)
            items.add (editor->presetCombo.getItemText (i));
        return items;
    }

    // Saves by the same path as a name typed by the user, then lets the message loop bring the
    // combo up to date. With several names the last valid one becomes the current preset.
    void saveUserPresets (std::initializer_list<const char*> names)
    {
        for (const auto* name : names)
            editor->saveEnteredName (name);
        wirebank::test::runMessageLoopFor (30);
    }

    std::unique_ptr<TN1AudioProcessor> processor;
    std::unique_ptr<TN1AudioProcessorEditor> editor;
    juce::StringArray shownTitles, shownMessages;
    std::function<void (int)> pendingAnswer;
};

TEST_F (TN1Editor, IsLaidOutAsDesigned)
{

    // The large knobs stand 163 pixels apart, so the mix knob, five places after the pitch knob,
    // starts at 34 + 5 x 163 = 849.
    const std::pair<juce::Component*, juce::Rectangle<int>> expected[] {
        { &editor->titleLabel, { 24, 8, 212, 38 } }, { &editor->subtitleLabel, { 24, 46, 212, 16 } },
        { &editor->presetCombo, { 272, 16, 457, 38 } }, { &editor->prevButton, { 737, 16, 28, 38 } },
        { &editor->nextButton, { 768, 16, 28, 38 } }, { &editor->saveButton, { 806, 16, 70, 38 } },
        { &editor->deleteButton, { 882, 16, 70, 38 } }, { &editor->folderButton, { 958, 16, 70, 38 } },
        { &editor->visualizer, { 20, 84, 1000, 320 } },
        { &editor->quickButtons.front()->button, { 29, 418, 92, 30 } }, { &editor->quickButtons[1]->button, { 127, 418, 92, 30 } },
        { &editor->quickButtons.back()->button, { 911, 418, 92, 30 } },
        { &editor->pitchKnob.label, { 30, 468, 163, 16 } }, { &editor->pitchKnob.slider, { 34, 488, 155, 90 } },
        { &editor->mixKnob.slider, { 34 + 5 * 163, 488, 155, 90 } },
        { &editor->characterLabel, { 30, 615, 75, 20 } }, { &editor->characterCombo, { 109, 612, 137, 26 } },
        { &editor->lowCutKnob.label, { 258, 617, 60, 16 } }, { &editor->lowCutKnob.slider, { 320, 610, 124, 30 } },
        { &editor->driveKnob.label, { 822, 617, 60, 16 } }, { &editor->driveKnob.slider, { 884, 610, 124, 30 } },
    };
    for (const auto& [component, bounds] : expected)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName() << " " << component->getBounds().toString();

    EXPECT_EQ (editor->quickButtons.size(), 10u);
    EXPECT_EQ (editor->quickButtons[4]->button.getButtonText(), " 0");
    EXPECT_EQ (editor->lowCutKnob.slider.getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_EQ (editor->pitchKnob.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (editor->characterCombo.getText(), "Smooth");
    EXPECT_EQ (editor->titleLabel.getText(), "TN - 1");
}

TEST_F (TN1Editor, QuickButtonsSetOnlyTheCoarsePitch)
{
    // Moved off its default first; otherwise a button that reset the fine pitch would go
    // unnoticed.
    processor->apvts.getParameter ("fine")->setValueNotifyingHost (0.7f);
    const auto fine = valueOf ("fine");
    // Each step changes the pitch from the one before, so a button that did nothing can't pass on
    // a value left over. The order also covers a jump from the top, 24, down to -12.
    for (const auto& [index, semitones] : { std::pair { 8, 12.0f }, std::pair { 4, 0.0f }, std::pair { 9, 24.0f }, std::pair { 0, -12.0f } })
    {
        editor->quickButtons[(size_t) index]->button.triggerClick();
        // triggerClick() only posts the click, so nothing has changed until the message loop has
        // run.
        wirebank::test::runMessageLoopFor (10);
        EXPECT_EQ (valueOf ("pitch"), semitones) << index;
        EXPECT_EQ (editor->pitchKnob.slider.getValue(), semitones);
    }
    EXPECT_EQ (valueOf ("fine"), fine);
}

TEST_F (TN1Editor, ListsFactoryThenUserPresetsAndStepsThroughThemAsOneRing)
{
    EXPECT_EQ (comboItems().size(), 25);
    EXPECT_EQ (editor->presetCombo.getText(), "Default");

    saveUserPresets ({ "Zeta", "Octave Up" });   // the second shares a factory name
    // The 25 factory presets keep places 0 to 24 and the user presets follow by name, so "Octave
    // Up" comes before "Zeta" although it was saved later.
    const auto items = comboItems();
    ASSERT_EQ (items.size(), 27);
    EXPECT_EQ (items[25], "Octave Up");
    EXPECT_EQ (items[26], "Zeta");
    EXPECT_EQ (editor->presetCombo.getSelectedItemIndex(), 1) << "a name shared with a factory preset shows the factory one";

    // From the last user preset ">" wraps to the first factory preset, and "<" back.
    presets().selectPresetAt (26);
    editor->nextButton.triggerClick();
    wirebank::test::runMessageLoopFor (30);
    EXPECT_EQ (presets().currentPresetName, "Default");
    // Names can occur in both lists, so the name alone doesn't tell which preset is current.
    EXPECT_TRUE (presets().currentIsFactory);
    editor->prevButton.triggerClick();
    wirebank::test::runMessageLoopFor (30);
    EXPECT_EQ (presets().currentPresetName, "Zeta");
    EXPECT_FALSE (presets().currentIsFactory);

    // Choosing in the combo applies the preset.
    editor->presetCombo.setSelectedItemIndex (17);
    wirebank::test::runMessageLoopFor (30);
    EXPECT_EQ (presets().currentPresetName, "Monster Voice");
    EXPECT_EQ (valueOf ("fine"), -25.0f);
}

TEST_F (TN1Editor, SavesTrimmedNamesIntoPlainFileNames)
{
    saveUserPresets ({ "  Spaced Out  " });
    EXPECT_TRUE (folder().getChildFile ("Spaced Out.xml").existsAsFile());
    EXPECT_EQ (presets().currentPresetName, "Spaced Out");

    // The slash can't stand in a file name and becomes an underscore in the file only; the preset
    // keeps the name as typed. The blank name trims to nothing, saves no file and leaves "a/b"
    // current.
    saveUserPresets ({ "a/b", "   " });
    EXPECT_TRUE (folder().getChildFile ("a_b.xml").existsAsFile());
    EXPECT_EQ (presets().currentPresetName, "a/b");
    EXPECT_EQ (editor->presetCombo.getText(), "a/b");
    // Two files, "Spaced Out" and "a_b", show that the blank name made none.
    EXPECT_EQ (folder().findChildFiles (juce::File::findFiles, false).size(), 2);
}

TEST_F (TN1Editor, DeletesOnlyTheUserPresetItsQuestionNames)
{
    editor->showDeletePresetDialog();
    EXPECT_EQ (shownTitles, juce::StringArray { "Cannot delete factory preset" });
    // A factory preset gets a notice, not a question, so there is no callback that could delete
    // anything.
    EXPECT_FALSE ((bool) pendingAnswer);

    saveUserPresets ({ "Doomed" });
    editor->showDeletePresetDialog();
    ASSERT_EQ (shownTitles.size(), 2);
    EXPECT_EQ (shownTitles[1], "Delete Preset");
    EXPECT_EQ (shownMessages[1], "Delete user preset \"Doomed\"?");
    // The answer 1 confirms the deletion.
    pendingAnswer (1);
    wirebank::test::runMessageLoopFor (30);
    EXPECT_FALSE (folder().getChildFile ("Doomed.xml").exists());
    // Id 0 is how a JUCE combo box reports that nothing is selected, so the deleted name is no
    // longer chosen.
    EXPECT_EQ (editor->presetCombo.getSelectedId(), 0);
    EXPECT_EQ (comboItems().size(), 25);

    // A question answered after the editor closed does nothing.
    saveUserPresets ({ "Survivor" });
    editor->showDeletePresetDialog();
    // Taken out of the fixture to outlive the editor, as an open message box would. The callback
    // must notice that its editor is gone before it uses it.
    auto lateAnswer = std::move (pendingAnswer);
    editor.reset();
    lateAnswer (1);
    EXPECT_TRUE (folder().getChildFile ("Survivor.xml").existsAsFile());
}

TEST_F (TN1Editor, FolderButtonOpensTheUserPresetFolder)
{
    juce::File opened;
    // Replaces the step that would open a file manager and notes the folder instead.
    editor->revealFolder = [&opened] (const juce::File& folderToOpen) { opened = folderToOpen; };
    editor->folderButton.triggerClick();
    wirebank::test::runMessageLoopFor (20);
    EXPECT_EQ (opened, folder());
    // No preset has been saved in this test, so the folder exists because the button made it.
    EXPECT_TRUE (folder().isDirectory());
}

TEST (TN1PitchVisualizer, NamesIntervalsAndLightsTheShiftedKey)
{
    // Text and sign follow different values: 0.3 rounds to 0 but still shows "+0", while -0.3
    // shows "0". -24.5 rounds to -25, two octaves and one semitone, yet the lit key stays at 36,
    // the same as for -24.
    const std::tuple<float, const char*, const char*, int> cases[] {
        { 0.0f, "UNISON", "0", 60 }, { 7.0f, "+ PERFECT 5th", "+7", 67 }, { -12.0f, "- OCTAVE", "-12", 48 },
        { 19.0f, "+ 1OCT + PERFECT 5th", "+19", 79 }, { 24.0f, "+ 2 OCTAVES", "+24", 84 }, { -3.0f, "- MINOR 3rd", "-3", 57 },
        { -24.5f, "- 2OCT + MINOR 2nd", "-25", 36 }, { -24.0f, "- 2 OCTAVES", "-24", 36 }, { 0.3f, "UNISON", "+0", 60 },
        { -0.3f, "UNISON", "0", 60 },
    };
    for (const auto& [semitones, interval, number, note] : cases)
    {
        EXPECT_EQ (PitchVisualizer::describeInterval (semitones), interval) << semitones;
        EXPECT_EQ (PitchVisualizer::formatSemitones (semitones), number) << semitones;
        EXPECT_EQ (PitchVisualizer::targetNote (semitones), note) << semitones;
    }
    // The ratio is 2^(semitones / 12), so 12 gives 2. The grain length is samples over rate: 4057
    // / 44.1 = 91.9955 ms, and 4410 / 44.1 is a plain 100.
    EXPECT_EQ (PitchVisualizer::formatReadout (0.0f, 4057, 44100.0), "x1.000   91.9955 ms grain");
    EXPECT_EQ (PitchVisualizer::formatReadout (12.0f, 4410, 44100.0), "x2.000   100 ms grain");
}

TEST (TN1PitchVisualizer, SpawnCreditStaysBoundedWhileFeedbackIsLow)
{
    VelourPitchShifter engine;
    PitchVisualizer visualizer (engine);
    visualizer.setSize (1000, 320);

    // About 28 hours of ticks at 60 Hz would push an uncapped credit past
    // where subtracting 1 changes it; the cap keeps the spawn loop finite.
    for (int tick = 0; tick < 20000; ++tick)
        visualizer.timerCallback();
    EXPECT_LE (visualizer.getSpawnCredit(), PitchVisualizer::maximumSpawnCredit);
    // Credit builds up at the engine's initial feedback, but no particle is spawned from it.
    EXPECT_EQ (visualizer.countLiveParticles(), 0);

    // Raising the feedback lets a single tick spend the saved credit: 64 particles appear at once
    // and less than one particle's worth is left.
    engine.feedback.store (0.5f);
    visualizer.timerCallback();
    EXPECT_EQ (visualizer.countLiveParticles(), 64);
    EXPECT_LT (visualizer.getSpawnCredit(), 1.0f);

    engine.displayPitch.store (12.0f);
    // The shown pitch glides to its target over several ticks; 120 of them are two seconds at 60
    // Hz.
    for (int tick = 0; tick < 120; ++tick)
        visualizer.timerCallback();
    EXPECT_NEAR (visualizer.getDisplayedSemitones(), 12.0f, 1.0e-3f);
}

TEST_F (TN1Editor, SnapshotShowsTheShiftOnTheKeyboard)
{
    presets().selectPresetByName ("Crystal Cascade");
    wirebank::test::runMessageLoopFor (20);
    // The engine needs sound to show a shift, and the wait after it gives the display's timer time
    // to catch up before the picture is taken.
    SignalMeasures::render (*processor, { SignalMeasures::sine (220.0, 44100.0, 44100 * 3, 0.6f) });
    wirebank::test::runMessageLoopFor (400);

    const auto image = EditorSnapshot::take (*editor, "tn1-editor.png");

    // C5 (the octave up) is lit blue: the 24th white key from C2 inside the display at (20, 84).
    const auto whiteWidth = (1000.0f - 32.0f - 20.0f) / 36.0f;
    // 21 white keys, three octaves of seven, lie left of C5, and the extra half lands in the
    // middle of the key: 20 + 26 + 21.5 x 26.33 is about x = 612.
    const auto keyCentreX = 20 + (int) (26.0f + 21.5f * whiteWidth);
    const auto keyY = 84 + 16 + (320 - 32) - 110 + 14 + 60;
    const auto lit = image.getPixelAt (keyCentreX, keyY);
    // Compares blue with red instead of asking for an exact colour, so small changes of shade
    // don't break the test.
    EXPECT_GT (lit.getBlue(), lit.getRed() + 40) << lit.toString();
}
