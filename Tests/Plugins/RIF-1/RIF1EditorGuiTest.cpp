/*
 * Runs the RIF-1 editor against a live processor, both built afresh for each test, and checks the
 * link both ways: controls must write the engine or the preset and pattern managers, and loading
 * must move the controls. Mouse and wheel events are built by hand and passed straight to the step
 * lane, so their effect can be read at once. Button clicks and dialog answers arrive as messages,
 * so the message loop has to run before their result is checked. Dialogs are found through their
 * bar or by window title, then ended with a result code.
 */
#include "RIF1AudioProcessor.h"
#include "RIF1AudioProcessorEditor.h"

#include "Support/MessageLoop.h"
#include "Support/TemporaryHome.h"
#include "Support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
    void runMessageLoop (int milliseconds) { wirebank::test::runMessageLoopFor (milliseconds); }

    // The position is relative to the component, which stands as both event and original
    // component, so no conversion takes place. The event counts as a single click that has not
    // been dragged.
    juce::MouseEvent mouseAt (juce::Component& component, int x, int y, juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
    {
        const juce::Point<float> position ((float) x, (float) y);
        return { juce::Desktop::getInstance().getMainMouseSource(), position, modifiers, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &component, &component, juce::Time::getCurrentTime(), position, juce::Time::getCurrentTime(), 1, false };
    }

    juce::MouseWheelDetails wheel (float deltaY, float deltaX = 0.0f)
    {
        // The braces zero the remaining fields, so the reversed, smooth and inertial flags are
        // false.
        juce::MouseWheelDetails details {};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        return details;
    }

    /** A message box the bars opened, found among the desktop's windows by its title. */
    juce::AlertWindow* alertTitled (const juce::String& title)
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                if (alert->getName() == title)
                    return alert;
        // Null is passed on to answer(), which reports it as a failed assertion.
        return nullptr;
    }

    void answer (juce::AlertWindow* dialog, int result)
    {
        // A fatal assertion leaves only this helper, so the calling test carries on after a
        // missing dialog.
        ASSERT_NE (dialog, nullptr);
        // The result reaches the dialog's callback asynchronously; without the loop that follows,
        // the caller would check before the answer had been acted on.
        dialog->exitModalState (result);
        runMessageLoop (50);
    }

    void playChord (RIF1AudioProcessor& processor, std::initializer_list<int> notes, int blocks)
    {
        juce::AudioBuffer<float> audio (2, 512);
        for (int block = 0; block < blocks; ++block)
        {
            juce::MidiBuffer midi;
            // The notes start at the first sample of the first block and no note-off follows, so
            // the chord stays held for all the blocks.
            if (block == 0)
                for (auto note : notes)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            audio.clear();
            processor.processBlock (audio, midi);
        }
    }
}

class RIF1Editor : public TemporaryHomeTest
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<RIF1AudioProcessor>();
        // 44100 Hz and 512 samples match the blocks playChord() sends; a larger block there would
        // exceed what the processor was prepared for.
        processor->prepareToPlay (44100.0, 512);
        editor.reset (dynamic_cast<RIF1AudioProcessorEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
    }

    void TearDown() override
    {
        // A test that failed halfway may leave a dialog open. Each one is dismissed with 0, and
        // the loop then delivers the callbacks while the editor still exists.
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState (0);
        runMessageLoop (30);
        // The editor refers to its processor, so it has to go first.
        editor.reset();
        processor.reset();
    }

    juce::File presetFile (const juce::String& name) const { return home().getChildFile (".config/RIF-1/Presets/" + name + ".rif1preset"); }

    std::unique_ptr<RIF1AudioProcessor> processor;
    std::unique_ptr<RIF1AudioProcessorEditor> editor;
};

TEST_F (RIF1Editor, ChildrenTakeTheirPlaces)
{

    using R = juce::Rectangle<int>;
    // Bounds are relative to each component's parent. The preset bar's previous button at (6, 6)
    // therefore lies at (272, 14) in the editor, since the bar starts at (266, 8).
    const std::pair<juce::Component*, R> places[] {
        { &editor->presetBar, { 266, 8, 638, 46 } },   { &editor->visualiser, { 12, 68, 896, 280 } },
        { &editor->controlPanel, { 12, 358, 896, 178 } }, { &editor->patternBar, { 12, 542, 896, 34 } },
        { &editor->stepLane, { 12, 576, 896, 108 } },
        { &editor->presetBar.prevButton, { 6, 6, 28, 34 } },   { &editor->presetBar.presetBox, { 38, 6, 378, 34 } },
        { &editor->presetBar.saveButton, { 426, 6, 56, 34 } }, { &editor->presetBar.deleteButton, { 486, 6, 52, 34 } },
        { &editor->presetBar.initButton, { 542, 6, 52, 34 } }, { &editor->presetBar.nextButton, { 604, 6, 28, 34 } },
        { &editor->patternBar.titleLabel, { 8, 6, 62, 22 } },  { &editor->patternBar.prevButton, { 74, 6, 26, 22 } },
        { &editor->patternBar.deleteButton, { 842, 6, 46, 22 } }, { &editor->patternBar.nextButton, { 712, 6, 26, 22 } },
        { &editor->controlPanel.enableToggle, { 14, 10, 70, 30 } }, { &editor->controlPanel.clearButton, { 818, 10, 64, 30 } },
        { &editor->controlPanel.rateBox, { 14, 64, 130, 28 } },  { &editor->controlPanel.directionBox, { 156, 64, 180, 28 } },
        { &editor->controlPanel.octavesKnob, { 18, 126, 165, 42 } }, { &editor->controlPanel.pulsesKnob, { 710, 126, 168, 42 } },
    };
    for (const auto& [component, bounds] : places)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName() << " " << component->getBounds().toString();

    // The width agrees with sixteen cells, 12-pixel side margins and 4-pixel gaps in the 896-pixel
    // lane: (896 - 24 - 15 * 4) / 16 = 50.75. The height is 108 less 10 above and below.
    EXPECT_EQ (editor->stepLane.cellBounds (0), juce::Rectangle<float> (12.0f, 10.0f, 50.75f, 88.0f));
}

TEST_F (RIF1Editor, SnapshotShowsAnArpeggioAtPlay)
{
    processor->presetManager.loadPreset ("Ratchet Pulse");
    // 30 blocks of 512 samples are 15360 samples, about 0.35 seconds of playing.
    playChord (*processor, { 60, 64, 67 }, 30);
    runMessageLoop (120);

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    const auto file = getTestArtifactsFolder().getChildFile ("rif1-editor.png");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // A FileOutputStream appends to an existing file, so a picture from an earlier run would
    // otherwise stay in front of the new one.
    file.deleteFile();
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    EXPECT_TRUE (editor->visualiser.getShownSnapshot().active);
    EXPECT_EQ (editor->visualiser.getShownSnapshot().orderLength, 6);

    std::set<juce::uint32> colours;
    int bluish = 0;
    // Every second pixel in both directions is read, so the counts below cover about a quarter of
    // the image.
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
        {
            const auto colour = image.getPixelAt (x, y);
            colours.insert (colour.getARGB());
            // Rows 68 to 348 are the visualiser's vertical extent, from its y of 68 and height of
            // 280. Blue must also lead red by more than 60, which keeps greys and whites out of
            // the count.
            if (y > 68 && y < 348 && colour.getBlue() > 150 && colour.getBlue() > colour.getRed() + 60)
                ++bluish;
        }
    EXPECT_GT (colours.size(), 300u);
    EXPECT_GT (bluish, 200) << "note bars drawn in the visualiser";
}

TEST_F (RIF1Editor, StepLaneMouseEditsTheSteps)
{
    auto& lane = editor->stepLane;
    auto& engine = processor->engine;
    engine.numSteps = 8;
    int edits = 0;
    // The editor's own handler is copied before it is replaced and called from the new one, so
    // counting edits does not cut the lane off from the rest of the editor.
    const auto previous = lane.onPatternEdited;
    lane.onPatternEdited = [&] { ++edits; previous(); };

    const auto centreOf = [&] (int step) { return (int) lane.cellBounds (step).getCentreX(); };

    // Height maps to velocity over the cell, from y = 10 at the top to y = 98 at the bottom. A
    // click at 54 gives (98 - 54) / 88 = 0.5, and the bottom gives 0, which is raised to 0.05.
    lane.mouseDown (mouseAt (lane, centreOf (2), 10));
    EXPECT_FLOAT_EQ (engine.steps[2].velocity(), 1.0f);
    lane.mouseDown (mouseAt (lane, centreOf (2), 98));
    EXPECT_FLOAT_EQ (engine.steps[2].velocity(), 0.05f);
    lane.mouseDown (mouseAt (lane, centreOf (2), 107));
    EXPECT_FLOAT_EQ (engine.steps[2].velocity(), 0.05f) << "never below 0.05";
    lane.mouseDown (mouseAt (lane, 3, 54));
    EXPECT_NEAR (engine.steps[0].velocity(), 0.5f, 0.01f) << "the left margin still hits step 0";

    // A right click only toggles the step: the unusual velocity and ratchet count must survive
    // being switched off and on again.
    engine.steps[4].set (true, 0.3f, 3);
    lane.mouseDown (mouseAt (lane, centreOf (4), 50, juce::ModifierKeys::rightButtonModifier));
    EXPECT_FALSE (engine.steps[4].isOn());
    lane.mouseDown (mouseAt (lane, centreOf (4), 50, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (engine.steps[4].isOn());
    EXPECT_FLOAT_EQ (engine.steps[4].velocity(), 0.3f);
    EXPECT_EQ (engine.steps[4].ratchetCount(), 3);

    engine.steps[5].set (false, 0.5f, 3);
    // Starting from 3, three notches up stop at the maximum of 4; the five notches down further on
    // stop at 1.
    for (int i = 0; i < 3; ++i)
        lane.mouseWheelMove (mouseAt (lane, centreOf (5), 50), wheel (1.0f));
    EXPECT_EQ (engine.steps[5].ratchetCount(), 4);
    EXPECT_TRUE (engine.steps[5].isOn()) << "the wheel switches a rest on";
    for (int i = 0; i < 5; ++i)
        lane.mouseWheelMove (mouseAt (lane, centreOf (5), 50), wheel (0.0f, 1.0f));
    EXPECT_EQ (engine.steps[5].ratchetCount(), 1) << "horizontal wheel counts down";

    // With cells 54.75 pixels apart, x = 200 falls in step 3 and x = 430 in step 7. At y = 30 the
    // velocity is (98 - 30) / 88, about 0.77.
    for (int x : { 0, 200, 430 })
        lane.mouseDrag (mouseAt (lane, x, 30));
    EXPECT_NEAR (engine.steps[3].velocity(), 0.77f, 0.02f);
    EXPECT_NEAR (engine.steps[7].velocity(), 0.77f, 0.02f);

    const auto editsSoFar = edits;
    engine.steps[10].set (false, 0.4f, 1);
    lane.mouseDown (mouseAt (lane, centreOf (10), 30));
    lane.mouseWheelMove (mouseAt (lane, centreOf (10), 30), wheel (1.0f));
    EXPECT_FALSE (engine.steps[10].isOn()) << "cells beyond numSteps take no edits";
    EXPECT_EQ (edits, editsSoFar);
    // Four left clicks, two right clicks, eight wheel notches and three drags make 17. Notches
    // that hit the ratchet limit count as edits too.
    EXPECT_EQ (edits, 17);
    EXPECT_TRUE (processor->patternManager.dirty) << "every edit schedules the pattern's autosave";
}

TEST_F (RIF1Editor, PanelControlsWriteTheEngine)
{
    auto& panel = editor->controlPanel;
    auto& engine = processor->engine;

    // The synchronous notification runs the knob's listener before setValue() returns, so the
    // engine can be read on the next line. The knob works in percent and the engine in fractions:
    // 5 becomes 0.05.
    panel.gateKnob.setValue (5.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (engine.gate.load(), 0.05f);
    panel.swingKnob.setValue (70.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (engine.swing.load(), 0.7f);
    panel.octavesKnob.setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (engine.octaves.load(), 3);
    // Combo box ids start at 1, because JUCE keeps 0 for no selection, while the engine counts
    // from 0: id 3 is rate 2.
    panel.rateBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (engine.rate.load(), 2);
    panel.directionBox.setSelectedId (9, juce::sendNotificationSync);
    EXPECT_EQ (engine.direction.load(), 8);
    // triggerClick() only posts the click, so the loop has to run before the engine is read.
    panel.holdToggle.triggerClick();
    runMessageLoop (20);
    EXPECT_TRUE (engine.hold.load());
    EXPECT_FALSE (processor->patternManager.dirty) << "settings are not pattern edits";

    panel.stepsKnob.setValue (8.0, juce::sendNotificationSync);
    panel.pulsesKnob.setValue (3.0, juce::sendNotificationSync);
    // Gives all sixteen steps one known state, so whatever a button leaves alone can be told from
    // what it writes.
    for (auto& step : engine.steps)
        step.set (true, 0.5f, 2);
    panel.euclidButton.triggerClick();
    runMessageLoop (20);
    juce::String on;
    for (const auto& step : engine.steps)
        on << (step.isOn() ? "1" : "0");
    // Three pulses over eight steps fall on steps 2, 5 and 7, where 3 * (i + 1) / 8 reaches the
    // next whole number. The last eight characters are steps beyond the pattern length, which stay
    // on.
    EXPECT_EQ (on, "0010010111111111");
    // Steps the Euclid button turns on get velocity 0.85 but keep their ratchet count; steps it
    // turns off keep their old velocity.
    EXPECT_FLOAT_EQ (engine.steps[2].velocity(), 0.85f);
    EXPECT_FLOAT_EQ (engine.steps[0].velocity(), 0.5f);
    EXPECT_EQ (engine.steps[2].ratchetCount(), 2);
    EXPECT_TRUE (processor->patternManager.dirty);

    panel.randomButton.triggerClick();
    runMessageLoop (20);
    for (int i = 8; i < 16; ++i)
        EXPECT_FLOAT_EQ (engine.steps[(size_t) i].velocity(), 0.5f) << "Random leaves step " << i;
    panel.clearButton.triggerClick();
    runMessageLoop (20);
    // Clear means plain steps, not rests, and unlike Euclid and Random it also resets the steps
    // beyond the pattern length.
    for (const auto& step : engine.steps)
        EXPECT_TRUE (step.isOn() && step.velocity() == 0.8f && step.ratchetCount() == 1);

    // A preset moves the controls without writing anything back.
    processor->presetManager.loadPreset ("Bouncing Triplets");
    // No message loop runs after the load, so the panel has to follow within the loadPreset() call
    // itself.
    EXPECT_EQ (panel.rateBox.getSelectedId(), 6);
    EXPECT_EQ (panel.directionBox.getSelectedId(), 4);
    EXPECT_EQ ((int) panel.stepsKnob.getValue(), 12);
    EXPECT_EQ ((int) panel.gateKnob.getValue(), 50);
    EXPECT_FALSE (panel.holdToggle.getToggleState());
    EXPECT_EQ ((int) panel.pulsesKnob.getValue(), 3);
}

TEST_F (RIF1Editor, PresetBarListsStepsAndSaves)
{
    auto& bar = editor->presetBar;
    EXPECT_EQ (bar.presetBox.getNumItems(), 9);
    EXPECT_EQ (bar.presetBox.getText(), "Init");

    bar.prevButton.triggerClick();
    runMessageLoop (20);
    EXPECT_EQ (processor->presetManager.currentPreset, "Held Chord Stab");
    bar.nextButton.triggerClick();
    runMessageLoop (20);
    EXPECT_EQ (processor->presetManager.currentPreset, "Init");

    processor->engine.octaves = 3;
    bar.saveButton.triggerClick();
    runMessageLoop (20);
    ASSERT_NE (bar.getOpenDialog(), nullptr);
    EXPECT_EQ (bar.getOpenDialog()->getTextEditorContents ("name"), "My Arp");
    // The surrounding spaces must be trimmed, as the file and the preset are both expected under
    // plain "Pad".
    bar.getOpenDialog()->getTextEditor ("name")->setText ("  Pad ");
    answer (bar.getOpenDialog(), 1);

    EXPECT_TRUE (presetFile ("Pad").existsAsFile());
    EXPECT_EQ (bar.presetBox.getNumItems(), 10);
    EXPECT_EQ (bar.presetBox.getItemId (9), 10);
    EXPECT_EQ (bar.presetBox.getText(), "Pad");

    bar.saveButton.triggerClick();
    runMessageLoop (20);
    // A built-in preset's name is refused: no file is written and a message box opens, which has
    // to be answered before the test goes on.
    bar.getOpenDialog()->getTextEditor ("name")->setText ("Classic Up");
    answer (bar.getOpenDialog(), 1);
    EXPECT_FALSE (presetFile ("Classic Up").exists());
    answer (alertTitled ("Reserved Name"), 0);

    // The refused save left "Pad" as the current preset, so that is what the button deletes.
    bar.deleteButton.triggerClick();
    runMessageLoop (20);
    answer (alertTitled ("Delete Preset"), 1);
    EXPECT_FALSE (presetFile ("Pad").exists());
    EXPECT_EQ (bar.presetBox.getText(), "Init");
    // Deleting falls back to the name "Init" without loading its settings: the octaves set earlier
    // stay at 3.
    EXPECT_EQ (processor->engine.octaves.load(), 3);

    // A restored state naming an unknown preset shows the name as text.
    processor->presetManager.currentPreset = "Somewhere Else";
    // Setting the name directly does not go through the manager's loading, so the box is rebuilt
    // by hand.
    bar.rebuildCombo();
    EXPECT_EQ (bar.presetBox.getSelectedId(), 0);
    EXPECT_EQ (bar.presetBox.getText(), "Somewhere Else");
}

TEST_F (RIF1Editor, ADialogWhoseBarIsGoneDoesNothing)
{
    editor->presetBar.saveButton.triggerClick();
    runMessageLoop (20);
    // A SafePointer turns null when its component is deleted, so the check after the editor is
    // gone never reads a dangling pointer.
    juce::Component::SafePointer<juce::AlertWindow> dialog (editor->presetBar.getOpenDialog());
    ASSERT_NE (dialog, nullptr);
    dialog->getTextEditor ("name")->setText ("Orphan");

    editor.reset();
    ASSERT_NE (dialog, nullptr) << "the dialog outlives the editor";
    // Confirms the save with the bar already destroyed: the callback still runs, and must notice
    // that rather than write the preset.
    answer (dialog.getComponent(), 1);
    EXPECT_FALSE (presetFile ("Orphan").exists());
}

TEST_F (RIF1Editor, PatternBarCreatesDuplicatesAndDeletes)
{
    auto& bar = editor->patternBar;
    auto& library = processor->patternManager;
    EXPECT_EQ (bar.patternBox.getText(), "Default");

    bar.newButton.triggerClick();
    runMessageLoop (20);
    // A name already taken is not refused here, as a reserved preset name is, but gets a number:
    // "Default" becomes "Default 1".
    bar.getOpenDialog()->getTextEditor ("name")->setText ("Default");
    answer (bar.getOpenDialog(), 1);
    EXPECT_EQ (library.currentPattern, "Default 1");

    processor->engine.steps[0].set (false, 0.8f, 1);
    bar.dupButton.triggerClick();
    runMessageLoop (20);
    EXPECT_EQ (bar.getOpenDialog()->getTextEditorContents ("name"), "Default 1 copy");
    // Accepts the suggested name unchanged, which the bar made from the current pattern's name and
    // " copy".
    answer (bar.getOpenDialog(), 1);
    EXPECT_EQ (library.currentPattern, "Default 1 copy");
    EXPECT_EQ (bar.patternBox.getNumItems(), 3);
    EXPECT_EQ (bar.patternBox.getText(), "Default 1 copy");

    bar.nextButton.triggerClick();
    runMessageLoop (20);
    EXPECT_EQ (library.currentPattern, "Default") << "> on the last wraps to the first";
    bar.prevButton.triggerClick();
    runMessageLoop (20);
    EXPECT_EQ (library.currentPattern, "Default 1 copy");

    bar.deleteButton.triggerClick();
    runMessageLoop (20);
    answer (alertTitled ("Delete Pattern"), 1);
    EXPECT_EQ (library.patternNames, juce::StringArray ({ "Default", "Default 1" }));
    // After a deletion the library returns to "Default", not to the neighbouring "Default 1".
    EXPECT_EQ (library.currentPattern, "Default");
    EXPECT_EQ (bar.patternBox.getText(), "Default");
}
