/*
 * Drives PQ-1's editor by calling its mouse, timer and drop handlers directly, then reads the
 * fields of its components and of the engine. A pad hit reaches the views when timerCallback polls
 * the processor; a kit applied on another thread reaches them through the message loop. The tests
 * therefore call the one or run the other before they look at a view. Editors are local objects
 * over the fixture's processor, which lets a test close one and open another on the same state.
 */
#include "PQ1AudioProcessorEditor.h"
#include "PQ1EditorTexts.h"
#include "PQ1Fixture.h"
#include "Plugins/DrumSynthTesting/DrumEditorChecks.h"
#include "Support/MessageLoop.h"

#include <thread>

// PQ-1's window under Xvfb: layout, pad hits and their flashes, kits applied
// from the preset row or a host thread, and the views of one pad.
class PQ1Editor : public PQ1Fixture
{
protected:
    // Blocks of up to 256 samples are announced here; the tests below play 64 or 256 at a time.
    PQ1Editor() { processor.prepareToPlay (44100.0, 256); }

    // Builds the event by hand, with the target as both receiver and origin, so x and y are
    // relative to the target. No real pointer or window focus is involved.
    static juce::MouseEvent clickAt (juce::Component& target, float x, float y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        return { juce::Desktop::getInstance().getMainMouseSource(), { x, y }, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, juce::Time::getCurrentTime(),
                 { x, y }, juce::Time::getCurrentTime(), 1, false };
    }

    /** What a slider's text box shows. */
    static juce::String shownText (juce::Slider& slider)
    {
        // JUCE keeps a slider's text box as a Label among its children. The fallback text equals
        // none of the expected ones, so a slider without a box fails its check.
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label->getText();
        return "(no text box)";
    }
};

TEST_F (PQ1Editor, PlacesEveryPanelAndDrawsThem)
{
    // Created through the processor, as a host does it; the base pointer owns the editor and the
    // cast only gives access to its panels.
    std::unique_ptr<juce::AudioProcessorEditor> base (processor.createEditor());
    auto* editor = dynamic_cast<PQ1AudioProcessorEditor*> (base.get());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->headerArea, juce::Rectangle<int> (12, 8, 1156, 46));
    EXPECT_EQ (editor->presetBar.getBounds(), juce::Rectangle<int> (256, 8, 908, 46));
    EXPECT_EQ (editor->waveformDisplay.getBounds(), juce::Rectangle<int> (12, 70, 1156, 200));
    EXPECT_EQ (editor->padGrid.getBounds(), juce::Rectangle<int> (12, 282, 764, 366));
    EXPECT_EQ (editor->padPanel.getBounds(), juce::Rectangle<int> (788, 282, 380, 366));
    EXPECT_EQ (editor->sequencerPanel.getBounds(), juce::Rectangle<int> (12, 660, 1156, 308));

    // Pads: 184 x 85, KICK top left, FX bottom right.
    EXPECT_EQ (editor->padGrid.padButtons[0]->getBounds(), juce::Rectangle<int> (4, 4, 184, 85));
    // Pads lie four to a row with 6 px between them, so index 15 is row 3, column 3: x is 574 and
    // y is 277, and the pad ends at 758 x 362 inside the 764 x 366 grid.
    EXPECT_EQ (editor->padGrid.padButtons[15]->getBounds(), juce::Rectangle<int> (4 + 3 * 190, 4 + 3 * 91, 184, 85));

    // Kit row: "<" 28, combo 240, ">" 28, Save 56, Del 52, Init 52 inside a 6 px margin.
    auto& bar = editor->presetBar;
    EXPECT_EQ (bar.prevButton.getBounds(), juce::Rectangle<int> (6, 6, 28, 34));
    EXPECT_EQ (bar.presetCombo.getBounds(), juce::Rectangle<int> (38, 6, 240, 34));
    // The sum walks along the row, widths and gaps in turn, and comes to x 436.
    EXPECT_EQ (bar.initButton.getBounds(), juce::Rectangle<int> (38 + 240 + 4 + 28 + 10 + 56 + 4 + 52 + 4, 6, 52, 34));

    // Pad panel: knob rows at 36 and 124 in 89 px columns, buttons 86 x 26 at y 304,
    // MASTER in the empty third band's right-most column.
    auto& panel = editor->padPanel;
    EXPECT_EQ (panel.knobLabels[0].getBounds(), juce::Rectangle<int> (12, 36, 89, 16));
    // Each knob is inset by 4 px on both sides of its column: 12 + 4 gives x 16, and 89 - 8 leaves
    // a width of 81.
    EXPECT_EQ (panel.volumeKnob.getBounds(), juce::Rectangle<int> (16, 52, 81, 68));
    EXPECT_EQ (panel.attackKnob.getBounds(), juce::Rectangle<int> (16, 140, 81, 68));
    EXPECT_EQ (panel.reverseButton.getBounds(), juce::Rectangle<int> (12, 304, 86, 26));
    EXPECT_EQ (panel.clearButton.getBounds(), juce::Rectangle<int> (12 + 3 * 90, 304, 86, 26));
    EXPECT_EQ (panel.masterKnob.getBounds(), juce::Rectangle<int> (16 + 3 * 89, 228, 81, 68));
    EXPECT_GT (panel.masterKnob.getHeight(), 0);

    // Sequencer row from the left and the right, grid below.
    auto& sequencer = editor->sequencerPanel;
    EXPECT_EQ (sequencer.seqModeButton.getBounds(), juce::Rectangle<int> (16, 12, 96, 28));
    EXPECT_EQ (sequencer.syncBox.getBounds(), juce::Rectangle<int> (122, 12, 120, 28));
    EXPECT_EQ (sequencer.stepsSlider.getBounds(), juce::Rectangle<int> (428, 12, 104, 28));
    EXPECT_EQ (sequencer.swingSlider.getBounds(), juce::Rectangle<int> (1084, 12, 60, 28));
    // Worked out backwards from the swing slider at 1084, which gives x 946.
    EXPECT_EQ (sequencer.clearButton.getBounds(), juce::Rectangle<int> (1084 - 8 - 64 - 6 - 60, 12, 60, 28));
    EXPECT_EQ (sequencer.stepGrid.getBounds(), juce::Rectangle<int> (12, 46, 1132, 254));

    // With a sample, some steps and a hit under way.
    ASSERT_TRUE (processor.engine.loadPadSample (0, sineWav (110.0)));
    processor.sequencer.steps[0][0].on = true;
    processor.sequencer.steps[0][4].on = true;
    processor.sequencer.steps[5][2].on = true;
    editor->padGrid.padButtons[0]->repaint();
    // The order matters for the picture: the request is taken up by the next block, and only then
    // can the poll show the hit in the views.
    processor.requestPadHit (0, 1.0f);
    play (256);
    editor->timerCallback();
    DrumEditorChecks::saveScreenshot (*editor, "PQ-1-editor.png");
}

TEST_F (PQ1Editor, APadClickPlaysOnceAtTheHeightsVelocityAndFlashes)
{
    ASSERT_TRUE (processor.engine.loadPadSample (2, constantWav()));
    PQ1AudioProcessorEditor editor (processor);
    auto& pad = *editor.padGrid.padButtons[2];

    const auto height = (float) pad.getHeight();
    // No block is played between the two clicks, so the second velocity replaces the first while
    // the request counter keeps both.
    pad.mouseDown (clickAt (pad, 20.0f, height));   // bottom edge: 0.4
    EXPECT_EQ (editor.padGrid.selectedIndex, 2);
    EXPECT_EQ (editor.padPanel.padIndex, 2);
    EXPECT_EQ (editor.waveformDisplay.padIndex, 2);
    EXPECT_FLOAT_EQ (processor.padHitVelocity[2].load(), 0.4f);
    EXPECT_FLOAT_EQ (pad.flash, 0.4f);
    pad.mouseDown (clickAt (pad, 20.0f, 0.0f));     // top edge: 1.0
    EXPECT_FLOAT_EQ (processor.padHitVelocity[2].load(), 1.0f);
    EXPECT_EQ (processor.padHitRequests[2].load(), 2);

    // Two clicks before a block play once; the poll flashes the pad and sweeps the view.
    play (256);
    EXPECT_EQ (activeVoices(), 1);
    // The click has lit the pad already. Clearing the flash shows that the next one comes from the
    // poll.
    pad.flash = 0.0f;
    editor.timerCallback();
    EXPECT_FLOAT_EQ (pad.flash, 1.0f);
    EXPECT_TRUE (editor.waveformDisplay.playheadRunning);
    EXPECT_TRUE (editor.waveformDisplay.animTimer != nullptr && editor.waveformDisplay.animTimer->isTimerRunning());
    pad.flash = 0.0f;
    editor.timerCallback();
    EXPECT_FLOAT_EQ (pad.flash, 0.0f);   // the same hit flashes once

    // The flash decays 0.85 per tick and its timer stops at zero.
    pad.flash = 1.0f;
    // No message loop runs here, so the pad's own timer adds no ticks. After 29 of them plain
    // decay would leave about 0.009; the flash must read zero, so decayFlash cuts off the tail.
    for (int tick = 0; tick < 29; ++tick)
        pad.decayFlash();
    EXPECT_FLOAT_EQ (pad.flash, 0.0f);
    EXPECT_FALSE (pad.decayTimer->isTimerRunning());

    // A right click or a control-click opens the menu: no hit, no selection.
    auto& other = *editor.padGrid.padButtons[7];
    other.mouseDown (clickAt (other, 10.0f, 10.0f, juce::ModifierKeys::rightButtonModifier));
    other.mouseDown (clickAt (other, 10.0f, 10.0f, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier)));
    EXPECT_EQ (processor.padHitRequests[7].load(), 0);
    EXPECT_EQ (editor.padGrid.selectedIndex, 2);
    // The menu opens asynchronously. The loop lets it appear, and the second run lets it close
    // before the editor and its pads are destroyed.
    wirebank::test::runMessageLoopFor (50);
    juce::PopupMenu::dismissAllActiveMenus();
    wirebank::test::runMessageLoopFor (50);
}

TEST_F (PQ1Editor, OnlyTheLatestHitFlashesAndOnlyTheShownPadSweeps)
{
    ASSERT_TRUE (processor.engine.loadPadSample (0, constantWav()));
    ASSERT_TRUE (processor.engine.loadPadSample (1, constantWav()));
    {
        PQ1AudioProcessorEditor editor (processor);
        // Both hits fall between two polls, so the poll can show only one of them, and it must be
        // the later.
        play (64, noteOn (36, 100, 0));
        play (64, noteOn (38, 100, 0));
        editor.timerCallback();
        EXPECT_FLOAT_EQ (editor.padGrid.padButtons[1]->flash, 1.0f);
        EXPECT_FLOAT_EQ (editor.padGrid.padButtons[0]->flash, 0.0f);
        EXPECT_FALSE (editor.waveformDisplay.playheadRunning);   // pad 0 is shown

        // A hit while the sweep runs sends it back to the left and keeps its timer.
        play (64, noteOn (36, 100, 0));
        editor.timerCallback();
        // Kept to compare the pointer later: a new hit must restart the sweep on the same timer
        // object and not build another one.
        auto* timer = editor.waveformDisplay.animTimer.get();
        for (int tick = 0; tick < 10; ++tick)
            editor.waveformDisplay.advanceAnimation();
        // Ten ticks at 0.012 each.
        EXPECT_NEAR (editor.waveformDisplay.playheadPos, 0.12f, 1.0e-4f);
        play (64, noteOn (36, 100, 0));
        editor.timerCallback();
        EXPECT_EQ (editor.waveformDisplay.animTimer.get(), timer);
        EXPECT_FLOAT_EQ (editor.waveformDisplay.playheadPos, 0.0f);
        EXPECT_FLOAT_EQ (editor.waveformDisplay.glow, 1.0f);

        // The sweep crosses in 84 ticks; the timer stops on that tick.
        int ticks = 1;
        // The count starts at 1 because the call that returns false is a tick as well. 83 ticks
        // reach 0.996 and the 84th passes 1.
        while (editor.waveformDisplay.advanceAnimation())
            ++ticks;
        EXPECT_EQ (ticks, 84);
        EXPECT_FALSE (editor.waveformDisplay.playheadRunning);
        EXPECT_FALSE (timer->isTimerRunning());
    }

    // Hits while closed flash once in the next editor.
    play (64, noteOn (38, 100, 0));
    // The hit was recorded by the processor with no editor open, so the first poll of the new one
    // still finds it.
    PQ1AudioProcessorEditor reopened (processor);
    reopened.timerCallback();
    EXPECT_FLOAT_EQ (reopened.padGrid.padButtons[1]->flash, 1.0f);
}

TEST_F (PQ1Editor, AKitAppliedOnAHostThreadReachesEveryViewOnTheMessageThread)
{
    const auto kick = sineWav (60.0);
    PQ1AudioProcessor source;
    ASSERT_TRUE (source.engine.loadPadSample (3, kick));
    // The values set from here on are chosen to differ from a fresh processor's, so a control that
    // was not refreshed is noticed.
    source.engine.pads[0].gainDb = -6.0f;
    source.sequencer.enabled = true;
    source.sequencer.sync = 1;
    source.sequencer.hold = 1;
    source.sequencer.rate = 5;
    source.sequencer.numSteps = 12;
    source.sequencer.swing = 0.25f;
    source.presetManager.setCurrentPresetName ("Somewhere Else");
    juce::MemoryBlock state;
    source.getStateInformation (state);

    {
        PQ1AudioProcessorEditor editor (processor);
        int sequencerWrites = 0;
        // These handlers count notifications. A refresh that sent any would write the shown values
        // back into the sequencer it had just read.
        editor.sequencerPanel.syncBox.onChange = [&sequencerWrites] { ++sequencerWrites; };
        editor.sequencerPanel.swingSlider.onValueChange = [&sequencerWrites] { ++sequencerWrites; };
        EXPECT_TRUE (processor.presetManager.onKitChanged != nullptr);

        // This thread is the message thread and it waits in join, so setStateInformation must
        // return without needing it. Waiting for the message thread there would deadlock.
        std::thread host ([this, &state] { processor.setStateInformation (state.getData(), (int) state.getSize()); });
        host.join();
        EXPECT_FALSE (editor.sequencerPanel.seqModeButton.getToggleState());   // not yet: only on the message thread
        // Delivers the refresh that the host thread's call left for the message thread.
        wirebank::test::runMessageLoopFor (100);

        auto& panel = editor.sequencerPanel;
        EXPECT_TRUE (panel.seqModeButton.getToggleState());
        // Combo ids start at 1, since JUCE uses 0 for no selection: sync 1 and hold 1 both appear
        // as id 2.
        EXPECT_EQ (panel.syncBox.getSelectedId(), 2);
        EXPECT_EQ (panel.holdBox.getSelectedId(), 2);
        EXPECT_EQ (panel.rateBox.getText(), "1/32");
        EXPECT_EQ (panel.stepsSlider.getValue(), 12.0);
        EXPECT_EQ (panel.swingSlider.getValue(), 25.0);
        EXPECT_EQ (sequencerWrites, 0);
        EXPECT_EQ (editor.padPanel.volumeKnob.getValue(), -6.0);
        // The escaped bytes are the UTF-8 form of the middle dot, hence fromUTF8.
        EXPECT_EQ (panel.statusText(), juce::String::fromUTF8 ("MODE ACTIVE \xc2\xb7 notes trigger the sequence"));

        // A current kit not in the list shows as text with nothing ticked.
        EXPECT_EQ (editor.presetBar.presetCombo.getText(), "Somewhere Else");
        EXPECT_EQ (editor.presetBar.presetCombo.getSelectedId(), 0);

        // Init from the row resets every control.
        editor.presetBar.initButton.triggerClick();
        wirebank::test::runMessageLoopFor (50);
        EXPECT_FALSE (panel.seqModeButton.getToggleState());
        EXPECT_EQ (panel.stepsSlider.getValue(), 16.0);
        EXPECT_EQ (editor.padPanel.volumeKnob.getValue(), 0.0);
        EXPECT_EQ (editor.presetBar.presetCombo.getSelectedId(), 1);
        DrumEditorChecks::saveScreenshot (editor, "PQ-1-editor-init.png");
    }

    // Closed: the manager calls nothing, whatever thread applies a kit.
    EXPECT_TRUE (processor.presetManager.onKitChanged == nullptr);
    EXPECT_TRUE (processor.presetManager.onCurrentPresetChanged == nullptr);
    EXPECT_TRUE (processor.presetManager.onPresetListChanged == nullptr);
    std::thread host ([this, &state] { processor.setStateInformation (state.getData(), (int) state.getSize()); });
    host.join();
    // Gives any message still queued for the closed editor the chance to arrive while the test is
    // watching.
    wirebank::test::runMessageLoopFor (50);
}

TEST_F (PQ1Editor, PadPanelEditsTheShownPadAndNeverWritesBackWhatItShows)
{
    PQ1AudioProcessorEditor editor (processor);
    auto& panel = editor.padPanel;
    int edits = 0;
    // Takes the place of the editor's own handler, so edits counts what the panel reports:
    // successful loads and clears.
    panel.onPadEdited = [&edits] { ++edits; };
    const auto click = [] (juce::Button& button)
    {
        button.triggerClick();   // delivered as a message
        wirebank::test::runMessageLoopFor (30);
    };

    // Index 12 is titled pad 13, because titles count from 1.
    editor.padGrid.selectPad (12, true);
    EXPECT_EQ (PQ1::EditorTexts::padTitle (panel.padIndex), juce::String::fromUTF8 ("PAD 13  \xc2\xb7  SHAKER"));
    EXPECT_EQ (PQ1::EditorTexts::padTitle (0), juce::String::fromUTF8 ("PAD 01  \xc2\xb7  KICK"));

    // A synchronous notification runs the knob's handler before setValue returns, so the engine
    // can be checked without the message loop.
    panel.panKnob.setValue (-0.5, juce::sendNotificationSync);
    panel.releaseKnob.setValue (1000.0, juce::sendNotificationSync);
    panel.masterKnob.setValue (-3.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.engine.pads[12].pan.load(), -0.5f);
    EXPECT_FLOAT_EQ (processor.engine.pads[12].releaseMs.load(), 1000.0f);
    EXPECT_FLOAT_EQ (processor.engine.masterGainDb.load(), -3.0f);
    // Pad 0 must keep its pan: a knob writes to the selected pad alone, while the master gain
    // belongs to the whole engine.
    EXPECT_FLOAT_EQ (processor.engine.pads[0].pan.load(), 0.0f);

    // Choke: on stores group 9, off 0; the hat pads show on by their slot.
    click (panel.chokeButton);
    EXPECT_EQ (processor.engine.pads[12].chokeGroup.load(), 9);
    click (panel.chokeButton);
    EXPECT_EQ (processor.engine.pads[12].chokeGroup.load(), 0);
    editor.padGrid.selectPad (5, true);
    EXPECT_TRUE (panel.chokeButton.getToggleState());
    // The button shows on although the stored group is 0, so displaying the slot's choke must not
    // store it.
    EXPECT_EQ (processor.engine.pads[5].chokeGroup.load(), 0);

    // Showing a pad writes nothing, even values its knobs must snap.
    processor.engine.pads[5].attackMs = 0.93f;
    processor.engine.masterGainDb = 20.0f;
    // Setting a knob with notification would send the value, snapped to the knob's steps or range,
    // back to the engine. Both odd values must therefore survive the refresh.
    panel.refreshFromPad();
    EXPECT_FLOAT_EQ (processor.engine.pads[5].attackMs.load(), 0.93f);
    EXPECT_FLOAT_EQ (processor.engine.masterGainDb.load(), 20.0f);

    // A chosen file goes into the pad selected when the dialog answers.
    const auto wav = constantWav();
    editor.padGrid.selectPad (9, true);
    EXPECT_TRUE (panel.loadChosenFile (wav));
    EXPECT_TRUE (processor.engine.pads[9].hasSample());
    EXPECT_EQ (edits, 1);
    // A missing file and a folder are both refused, and a refused load does not count as an edit.
    EXPECT_FALSE (panel.loadChosenFile (home().getChildFile ("missing.wav")));
    EXPECT_FALSE (panel.loadChosenFile (home()));
    EXPECT_EQ (edits, 1);

    // Clear keeps the settings and tells the editor.
    processor.engine.pads[9].gainDb = -4.0f;
    click (panel.clearButton);
    EXPECT_FALSE (processor.engine.pads[9].hasSample());
    EXPECT_FLOAT_EQ (processor.engine.pads[9].gainDb.load(), -4.0f);
    EXPECT_EQ (edits, 2);
}

TEST_F (PQ1Editor, KnobAndInfoTextsReadAsMusiciansExpect)
{
    struct Case { juce::String text, expected; };
    // The cases pin down the rounding. Pan and percent round to the nearest whole number, so 0.015
    // reads R2 and 0.125 reads 13 %, while truncated cuts toward zero, turning -23.7 into -23.
    // Note names put 60 at C4, hence 36 at C2.
    const Case cases[] {
        { PQ1::EditorTexts::pan (0.004), "C" },       { PQ1::EditorTexts::pan (-0.5), "L50" },
        { PQ1::EditorTexts::pan (1.0), "R100" },       { PQ1::EditorTexts::pan (0.015), "R2" },
        { PQ1::EditorTexts::truncated (0.9, "ms"), "0 ms" }, { PQ1::EditorTexts::truncated (-23.7, "st"), "-23 st" },
        { PQ1::EditorTexts::percentOfOne (0.123), "12 %" },  { PQ1::EditorTexts::percentOfOne (0.125), "13 %" },
        { PQ1::EditorTexts::decibels (-3.45), "-3.5 dB" },   { PQ1::EditorTexts::decibels (0.0), "0.0 dB" },
        { PQ1::EditorTexts::noteName (36), "C2" },     { PQ1::EditorTexts::noteName (42), "F#2" },
        { PQ1::EditorTexts::noteName (60), "C4" },     { PQ1::EditorTexts::padNumber (15), "16" },
        { PQ1::EditorTexts::sampleInfo (22050, 44100.0, 2), "Duration: 0.50 s   Samples: 22050   Rate: 44100 Hz   Channels: 2" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.text, c.expected);

    PQ1AudioProcessorEditor editor (processor);
    EXPECT_EQ (editor.padPanel.panKnob.getTextFromValue (-0.5), "L50");
    // These checks read the box, not just the conversion: giving a JUCE slider a text function
    // does not by itself redraw what the box already shows.
    EXPECT_EQ (shownText (editor.padPanel.releaseKnob), "200 ms");   // shown from the start
    EXPECT_EQ (shownText (editor.padPanel.masterKnob), "0.0 dB");
    EXPECT_EQ (editor.padPanel.startKnob.getTextFromValue (0.123), "12 %");
    EXPECT_EQ (editor.sequencerPanel.stepsSlider.getTextFromValue (4.0), "4 st");
    EXPECT_EQ (shownText (editor.sequencerPanel.swingSlider), "0 %");

    // A pad's own note wins over its slot's.
    EXPECT_EQ (PQ1::EditorTexts::triggerNote (processor.engine.pads[0], 0), 36);
    // Without a note of its own the pad has just reported 36 from its slot; once 60 is stored,
    // that is returned instead.
    processor.engine.pads[0].midiNote = 60;
    EXPECT_EQ (PQ1::EditorTexts::triggerNote (processor.engine.pads[0], 0), 60);
}

TEST_F (PQ1Editor, PadsTakeDroppedAudioFilesAndTheirMenuClearsThem)
{
    struct Case { const char* path; bool audio; };
    // Only the last extension decides, in any letter case: a file named just wav has none, and
    // f.wav.zip counts as a zip.
    for (const auto& c : { Case { "/a/b.wav", true }, Case { "/a/B.WAV", true }, Case { "/a/c.AiF", true }, Case { "/a/d.mp3", true },
                           Case { "/a/e.txt", false }, Case { "/a/wav", false }, Case { "/a/f.wav.zip", false } })
        EXPECT_EQ (PQ1::DrumPadComponent::isAudioFile (c.path), c.audio) << c.path;

    PQ1AudioProcessorEditor editor (processor);
    auto& pad = *editor.padGrid.padButtons[6];
    const auto text = home().getChildFile ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("no audio"));
    const auto wav = writeWav ("LOUD.WAV", 44100.0, 2, 22050, [] (int, int) { return 0.25f; });

    EXPECT_FALSE (pad.isInterestedInFileDrag ({ text.getFullPathName() }));
    // One audio file among those dragged is enough to accept the drag.
    EXPECT_TRUE (pad.isInterestedInFileDrag ({ text.getFullPathName(), wav.getFullPathName() }));
    pad.fileDragEnter ({ wav.getFullPathName() }, 1, 1);
    EXPECT_TRUE (pad.dragHover);
    // The text file comes first on purpose: the drop has to pass over it and load the WAV behind
    // it.
    pad.filesDropped ({ text.getFullPathName(), wav.getFullPathName() }, 1, 1);
    EXPECT_FALSE (pad.dragHover);
    EXPECT_TRUE (processor.engine.pads[6].hasSample());
    EXPECT_EQ (processor.engine.pads[6].displayName, "LOUD");
    EXPECT_EQ (editor.padGrid.selectedIndex, 6);   // loading selects the pad
    EXPECT_EQ (editor.waveformDisplay.padIndex, 6);
    DrumEditorChecks::saveScreenshot (editor.waveformDisplay, "PQ-1-waveform.png");

    // "Clear pad" from the menu of another pad keeps the selection.
    editor.padGrid.selectPad (1, true);
    // Called with the item's id as the menu would do, so no menu needs to open.
    pad.contextMenuChosen (2);
    EXPECT_FALSE (processor.engine.pads[6].hasSample());
    EXPECT_EQ (editor.padGrid.selectedIndex, 1);
    pad.contextMenuChosen (3);   // nothing to show any more: nothing happens
}

TEST_F (PQ1Editor, PaintsWhileAHostThreadSwapsKitsUnderIt)
{
    PQ1AudioProcessor withSamples, empty;
    // Full and empty kits make every pad change between having a sample and having none, so
    // painting meets samples that come and go.
    for (int pad = 0; pad < 16; ++pad)
        ASSERT_TRUE (withSamples.engine.loadPadSample (pad, sineWav (100.0 + 20.0 * pad, 44100.0, 22050)));
    juce::MemoryBlock full, cleared;
    withSamples.getStateInformation (full);
    empty.getStateInformation (cleared);

    PQ1AudioProcessorEditor editor (processor);
    // Both are shared by the two threads and therefore atomic: the host thread reads paints to
    // know when to stop, and the painting loop reads done.
    std::atomic<bool> done { false };
    std::atomic<int> paints { 0 };
    // At least 10 kits are applied, then more until six paints are counted. The limit of 1000
    // rounds ends the thread even if painting stalls, and the final count of paints then fails the
    // test.
    std::thread host ([&]
    {
        // Kits keep coming until the editor has painted several times over them.
        for (int round = 0; (round < 10 || paints < 6) && round < 1000; ++round)
        {
            const auto& state = round % 2 == 0 ? full : cleared;
            processor.setStateInformation (state.getData(), (int) state.getSize());
        }
        // The loop may end on either kit, depending on timing. Applying the empty one last fixes
        // the state checked at the end.
        processor.setStateInformation (cleared.getData(), (int) cleared.getSize());
        done = true;
    });

    // Painting stays on this thread, as JUCE requires for components, and the message loop does
    // not run meanwhile.
    while (! done)
    {
        // The pads, the waveform and the grid read every pad's sample, path and name.
        editor.createComponentSnapshot (editor.getLocalBounds(), true, 0.5f);
        ++paints;
    }
    host.join();
    // Delivers the refreshes queued by all those kits while the editor they are meant for still
    // exists.
    wirebank::test::runMessageLoopFor (50);
    EXPECT_GE (paints.load(), 6);
    EXPECT_FALSE (processor.engine.pads[15].hasSample());   // the last kit applied is the empty one
}
