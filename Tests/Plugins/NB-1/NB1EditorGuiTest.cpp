/*
 * Runs the NB-1 editor against a live processor and checks both directions: what a control does to
 * the parameters and presets, and what a parameter or preset change does to the controls. Tests
 * declare the processor before the editor, so the editor is destroyed first. Button clicks and
 * change messages travel through JUCE's message queue, so the loop has to run between an action
 * and the check of its effect. Preset tests work on XML files below home(), and dialogs are
 * replaced by callbacks which the test answers itself.
 */
#include "NB1AudioProcessorEditor.h"
#include "NB1Render.h"

#include "Plugins/Kit/SynthEditorTesting.h"
#include "Support/MessageLoop.h"
#include "Support/TestArtifacts.h"

#include <gtest/gtest.h>

using namespace NB1Render;

using namespace SynthEditorTesting;

class NB1Editor : public PresetDialogsTest
{
protected:
    // Spelled out here rather than asked of the preset manager, so that a change of the storage
    // location makes the file checks fail.
    juce::File folder() const { return home().getChildFile (".config/NB-1/Presets"); }
};

TEST_F (NB1Editor, LaysOutItsControlsAtTheirBounds)
{
    NB1AudioProcessor processor;
    NB1AudioProcessorEditor editor (processor);

    using R = juce::Rectangle<int>;
    const std::pair<juce::Component*, R> expected[] {
        { &editor.titleLabel, R (24, 8, 212, 38) }, { &editor.subtitleLabel, R (24, 46, 212, 16) },
        { &editor.presetCombo, R (272, 16, 597, 38) }, { &editor.prevButton, R (877, 16, 28, 38) },
        { &editor.nextButton, R (908, 16, 28, 38) }, { &editor.saveButton, R (946, 16, 70, 38) },
        { &editor.deleteButton, R (1022, 16, 70, 38) }, { &editor.folderButton, R (1098, 16, 70, 38) },
        { &editor.visualizer, R (20, 84, 1140, 280) },
        { &editor.sourceLabel, R (32, 796, 240, 16) }, { &editor.sourceCombo, R (32, 816, 240, 20) },
        { &editor.octaveLabel, R (288, 796, 180, 16) }, { &editor.octaveSlider, R (288, 816, 180, 20) },
        { &editor.keyboard, R (20, 854, 1140, 64) },
    };
    // getBounds() is relative to the parent, so the visualizer and the labels are compared in the
    // coordinates of whatever holds them. The message prints the actual rectangle, as one wrong
    // offset usually moves several entries.
    for (const auto& [component, bounds] : expected)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName() << " " << component->getBounds().toString();

    // Six columns of 184 in each of the three panels; the knobs 4 in from each side.
    for (int i = 0; i < NB1AudioProcessorEditor::numKnobs; ++i)
    {
        // Knobs fill the panels row by row. Knob 8 is row 1, column 2: its label starts at x = 36
        // + 184 * 2 = 404 and y = 398 + 138 = 536, its slider at 408 and 558.
        const auto row = i / 6, column = i % 6;
        const auto& knob = editor.knobs[(size_t) i];
        EXPECT_EQ (knob.label.getBounds(), R (36 + 184 * column, 398 + 138 * row, 184, 18)) << i;
        EXPECT_EQ (knob.slider.getBounds(), R (40 + 184 * column, 420 + 138 * row, 176, 60)) << i;
        EXPECT_EQ (knob.slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    }
    // Knobs 5 and 17 end the first and the last row (17 / 6 = 2, 17 % 6 = 5), so these two texts
    // pin the order of the knobs as well as their wording.
    EXPECT_EQ (editor.knobs[5].label.getText(), "P. SPRAY");
    EXPECT_EQ (editor.knobs[17].label.getText(), "VOLUME");
    EXPECT_EQ (editor.titleLabel.getText(), "NB - 1");
    EXPECT_EQ (editor.subtitleLabel.getText(), "Velour Granular Synthesizer");
    EXPECT_EQ (editor.sourceCombo.getNumItems(), 6);
    // The envelope has no columns until the first tick. The test doesn't call tick() itself, so a
    // timer that doesn't run shows up here; the wait ends early on success and gives up after 100
    // rounds of 20 ms, about two seconds.
    for (int wait = 0; wait < 100 && editor.visualizer.field.envelopeColumns == 0; ++wait)
        wirebank::test::runMessageLoopFor (20);
    // The display is 1140 wide and draws 32 fewer columns than that.
    EXPECT_EQ (editor.visualizer.field.envelopeColumns, 1108) << "the display ticks on its own";
    saveScreenshot (editor, "NB-1-editor.png");
}

TEST_F (NB1Editor, EveryParameterHasItsControl)
{
    NB1AudioProcessor processor;
    NB1AudioProcessorEditor editor (processor);

    // Each knob drives its own parameter and follows it back.
    juce::StringArray covered { "source", "octave" };
    for (size_t i = 0; i < editor.knobs.size(); ++i)
    {
        const auto* id = NB1AudioProcessorEditor::knobSpecs[i].parameterId;
        covered.add (id);
        auto& slider = editor.knobs[i].slider;
        auto* parameter = processor.apvts.getParameter (id);
        // The slider works in plain units, so the normalised 0.75 is converted first. The
        // synchronous notification makes the slider's listeners run inside setValue(), which is
        // why the parameter can be read at once; the tolerance leaves room for parameters that
        // snap to steps.
        slider.setValue (parameter->convertFrom0to1 (0.75f), juce::sendNotificationSync);
        EXPECT_NEAR (parameter->getValue(), 0.75f, 0.02f) << id;
        // The other direction: the host side moves the parameter to a value well away from 0.75,
        // so a slider that failed to follow can't pass by keeping its old position.
        parameter->setValueNotifyingHost (0.25f);
        wirebank::test::runMessageLoopFor (10);
        // The comparison is in plain units, so the tolerance is 2 % of the slider's own range: 7.6
        // for a range of 20 to 400.
        EXPECT_NEAR (slider.getValue(), parameter->convertFrom0to1 (0.25f), 0.02 * (slider.getMaximum() - slider.getMinimum())) << id;
    }
    covered.sort (false);
    // A copy, so sorting leaves the processor's shared list alone. StringArray compares element by
    // element, so both lists need the same order; a parameter without a control, or one bound to
    // two knobs, makes them differ.
    auto all = NB1AudioProcessor::parameterIds;
    all.sort (false);
    EXPECT_EQ (covered, all);

    // Automation of the source shows in the selector; the octave selector sets the octave.
    set (processor, "source", 4.0f);
    wirebank::test::runMessageLoopFor (30);
    EXPECT_EQ (editor.sourceCombo.getSelectedId(), 5);
    EXPECT_EQ (editor.sourceCombo.getText(), "Glass");
    editor.octaveSlider.setValue (-2.0, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (processor, "octave"), -2.0f);
}

TEST_F (NB1Editor, ListsStepsAndChoosesPresets)
{
    // The files are in place before the processor and the editor are built, as nothing later in
    // this test asks for a new scan.
    ASSERT_TRUE (folder().createDirectory().wasOk());
    ASSERT_TRUE (folder().getChildFile ("a.xml").replaceWithText (R"(<NB1Preset name="Mine" density="100"/>)"));
    // Shares its name with the first factory preset. Its density of 5 against the factory's 30 is
    // what tells the two apart further down.
    ASSERT_TRUE (folder().getChildFile ("b.xml").replaceWithText (R"(<NB1Preset name="Velvet Cloud" density="5"/>)"));
    // A preset with another root tag: it must be left out of the list, although its extension
    // fits.
    ASSERT_TRUE (folder().getChildFile ("c.xml").replaceWithText (R"(<OV1Preset name="Pad From Elsewhere"/>)"));
    NB1AudioProcessor processor;
    NB1AudioProcessorEditor editor (processor);
    auto& manager = processor.presetManager;

    const auto items = itemsOf (editor.presetCombo);
    // Two headings, sixteen factory presets and two user presets. Headings take up a row but no
    // ID, so "Mine" sits in row 18 and has ID 17.
    ASSERT_EQ (items.size(), 20);
    EXPECT_EQ (items[0], "FACTORY:");
    EXPECT_EQ (items[1], "1=Velvet Cloud");
    EXPECT_EQ (items[16], "16=Default");
    EXPECT_EQ (items[17], "USER:");
    EXPECT_EQ (items[18], "17=Mine");
    EXPECT_EQ (items[19], "18=Velvet Cloud");
    EXPECT_EQ (editor.presetCombo.getSelectedId(), 0) << "no preset chosen yet";
    EXPECT_EQ (editor.presetCombo.getText(), "");

    // With no current preset, ">" goes to the first and "<" to the last.
    editor.nextButton.triggerClick();
    wirebank::test::runMessageLoopFor (30);
    EXPECT_EQ (manager.currentPresetName, "Velvet Cloud");
    EXPECT_TRUE (manager.currentIsFactory);
    EXPECT_EQ (editor.presetCombo.getSelectedId(), 1);

    editor.prevButton.triggerClick();
    wirebank::test::runMessageLoopFor (30);
    EXPECT_EQ (manager.currentPresetName, "Velvet Cloud");
    EXPECT_FALSE (manager.currentIsFactory) << "from the first, \"<\" goes to the last user preset";
    // The name is the same as before the click, so the density from b.xml is the proof that the
    // user preset was applied.
    EXPECT_NEAR (valueOf (processor, "density"), 5.0f, 0.3f);
    EXPECT_EQ (editor.presetCombo.getSelectedId(), 1) << "the factory entry of that name comes first";

    editor.nextButton.triggerClick();
    wirebank::test::runMessageLoopFor (30);
    EXPECT_TRUE (manager.currentIsFactory) << "from the last, \">\" goes to the first";
    EXPECT_NEAR (valueOf (processor, "density"), 30.0f, 0.3f);

    // Picking the current preset applies nothing; picking another applies it.
    set (processor, "density", 77.0f);
    editor.presetCombo.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_NEAR (valueOf (processor, "density"), 77.0f, 0.3f);
    editor.presetCombo.setSelectedId (17, juce::sendNotificationSync);
    EXPECT_NEAR (valueOf (processor, "density"), 100.0f, 0.3f);
    EXPECT_EQ (manager.currentPresetName, "Mine");
}

TEST_F (NB1Editor, SavesDeletesAndRevealsUserPresets)
{
    NB1AudioProcessor processor;
    NB1AudioProcessorEditor editor (processor);
    // Comes before the first click, so that no real dialog opens. From here on the titles of
    // message boxes collect in shown, the answer to the latest goes through pendingAnswer, and an
    // opened folder lands in revealed.
    watch (editor.presetDialogs);
    auto& manager = processor.presetManager;
    set (processor, "grainsize", 222.0f);

    // A factory preset is refused with a warning only.
    editor.nextButton.triggerClick();
    editor.deleteButton.triggerClick();
    wirebank::test::runMessageLoopFor (30);
    EXPECT_EQ (shown, juce::StringArray { "Cannot delete factory preset" });
    shown.clear();

    struct Row { const char* typed; const char* file; };
    // Surrounding blanks are trimmed from the name. In the file name each of the six characters of
    // "../../" becomes an underscore, while the name attribute keeps the text as typed. A factory
    // preset's name is allowed for a user file.
    const Row rows[] { { "  Night Swarm  ", "Night Swarm.xml" }, { "../../escape", "______escape.xml" }, { "Velvet Cloud", "Velvet Cloud.xml" } };
    for (const auto& row : rows)
    {
        // Set again for each row, since the factory preset chosen above brought its own values.
        set (processor, "grainsize", 222.0f);
        editor.presetDialogs.saveTypedName (row.typed);
        const auto file = folder().getChildFile (row.file);
        ASSERT_TRUE (file.existsAsFile()) << row.file;
        const auto xml = juce::parseXML (file);
        EXPECT_EQ (xml->getTagName(), "NB1Preset");
        EXPECT_EQ (xml->getStringAttribute ("name"), juce::String (row.typed).trim());
        EXPECT_NEAR (xml->getDoubleAttribute ("grainsize"), 222.0, 0.3);
        EXPECT_EQ (xml->getNumAttributes(), 21) << "the name and the twenty parameters";
        EXPECT_FALSE (manager.currentIsFactory);
    }
    wirebank::test::runMessageLoopFor (30);
    EXPECT_EQ (editor.presetCombo.getSelectedId(), 1) << "a factory preset of the same name comes first";
    // The search goes through the whole home, so a stray copy beside the three saved files would
    // be counted as a fourth.
    EXPECT_EQ (home().findChildFiles (juce::File::findFiles, true, "*.xml").size(), 3) << "nothing outside the folder";

    // Saves over the existing file and makes it current again. The exact comparison of shown below
    // also proves that this raised no message box.
    editor.presetDialogs.saveTypedName ("Night Swarm");
    wirebank::test::runMessageLoopFor (30);
    EXPECT_EQ (editor.presetCombo.getText(), "Night Swarm");

    editor.deleteButton.triggerClick();
    wirebank::test::runMessageLoopFor (20);
    ASSERT_EQ (shown, juce::StringArray { "Delete Preset" });
    // 0 stands for declining and leaves the file; 1 confirms. Each click raises its own box, so
    // the delete button is clicked again before the second answer.
    pendingAnswer (0);
    EXPECT_TRUE (folder().getChildFile ("Night Swarm.xml").existsAsFile());
    editor.deleteButton.triggerClick();
    wirebank::test::runMessageLoopFor (20);
    pendingAnswer (1);
    wirebank::test::runMessageLoopFor (30);
    EXPECT_FALSE (folder().getChildFile ("Night Swarm.xml").exists());
    // Deleting leaves the manager's current name as it was, but the selector has no entry for it
    // any more and falls back to no selection.
    EXPECT_EQ (manager.currentPresetName, "Night Swarm");
    EXPECT_EQ (editor.presetCombo.getSelectedId(), 0);
    EXPECT_EQ (editor.presetCombo.getText(), "");

    editor.folderButton.triggerClick();
    wirebank::test::runMessageLoopFor (20);
    EXPECT_EQ (revealed, juce::StringArray { folder().getFullPathName() });
}

TEST_F (NB1Editor, AnAnswerAfterTheEditorClosedDoesNothing)
{
    NB1AudioProcessor processor;
    // Declared outside the editor's scope, so that both callbacks outlive the editor and can be
    // called after it is gone.
    std::function<void (int)> answer;
    std::function<void (const juce::String&)> typed;
    {
        NB1AudioProcessorEditor editor (processor);
        editor.presetDialogs.showMessageBox = [&answer] (const juce::MessageBoxOptions&, std::function<void (int)> onResult) { answer = std::move (onResult); };
        editor.presetDialogs.askForPresetName = [&typed] (const juce::String&, std::function<void (const juce::String&)> onSave) { typed = std::move (onSave); };
        // Makes a user preset current; with a factory preset the delete button would warn instead
        // of asking.
        editor.presetDialogs.saveTypedName ("Stays");
        editor.deleteButton.triggerClick();
        editor.saveButton.triggerClick();
        // Both clicks have to be delivered while the editor still exists, otherwise there would be
        // no callbacks to keep.
        wirebank::test::runMessageLoopFor (20);
    }
    ASSERT_TRUE (answer != nullptr);
    ASSERT_TRUE (typed != nullptr);
    // The editor is destroyed by now. A confirmed deletion and a typed name must both come to
    // nothing, and must not reach into the dead editor.
    answer (1);
    typed ("Too Late");
    EXPECT_TRUE (folder().getChildFile ("Stays.xml").existsAsFile());
    EXPECT_FALSE (folder().getChildFile ("Too Late.xml").exists());
}

TEST_F (NB1Editor, OpensAndClosesRepeatedlyOnOneProcessor)
{
    NB1AudioProcessor processor;
    for (int round = 0; round < 3; ++round)
    {
        // createEditor() hands over ownership, so each round's editor is deleted before the next
        // is created.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        ASSERT_NE (dynamic_cast<NB1AudioProcessorEditor*> (editor.get()), nullptr);
        // Three rounds step from no preset to factory presets 0, 1 and 2, which is why index 2 is
        // expected at the end. The position is kept by the processor, not by the editors.
        processor.presetManager.selectNextPreset();
        wirebank::test::runMessageLoopFor (10);
    }
    // Sent with no editor left: a closed editor still registered as a listener would be called
    // here. The message is asynchronous, so the loop has to run for it to be delivered.
    processor.presetManager.sendChangeMessage();
    wirebank::test::runMessageLoopFor (20);
    EXPECT_EQ (processor.presetManager.currentPresetName, processor.presetManager.factoryPresets[2].name);
}
