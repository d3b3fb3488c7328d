/*
 * Drives the HOL-1 editor as a user would, then checks the window, the processor and the files on
 * disk. The fixture builds a prepared processor and its editor in a temporary home folder. Tests
 * click, run the message loop so that posted clicks, dialogs and IR deliveries get their turn, and
 * then look at the result. Dialogs are answered by ending their modal state, with 1 to confirm and
 * 0 to dismiss. The last test ticks a visualizer by hand, without processor or window.
 */
#include "HOL1AudioProcessor.h"
#include "HOL1AudioProcessorEditor.h"

#include "Support/ComponentSearch.h"
#include "Support/MessageLoop.h"
#include "Support/TemporaryHome.h"
#include "Support/TestArtifacts.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

// HOL-1's window under Xvfb: layout, preset and IR lists, dialogs, the IR import and the convolution field.
using namespace wirebank::test;

namespace
{
    // Writes 4800 frames at 48 kHz, a 0.1 s stereo file at 24 bits. Returns false when the stream
    // or the writer cannot be made or the samples are not written. The writer is destroyed on
    // return, which completes the WAV header before the caller reads the file.
    bool writeImpulseWav (const juce::File& file)
    {
        juce::AudioBuffer<float> audio (2, 4800);
        audio.clear();
        // In each run of seven samples three are positive and four negative, under an envelope
        // falling from 0.5 to about 0.004.
        for (int i = 0; i < 4800; ++i)
            audio.setSample (0, i, 0.5f * std::exp (-0.001f * (float) i) * ((i % 7) < 3 ? 1.0f : -1.0f));
        audio.copyFrom (1, 0, audio, 0, 0, 4800);
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (stream != nullptr ? wav.createWriterFor (stream.get(), 48000.0, 2, 24, {}, 0) : nullptr);
        if (writer == nullptr)
            return false;
        // The writer owns the stream once it exists, so the pointer gives it up here; otherwise
        // both would delete it. On the failed path above, the pointer still frees it.
        stream.release();
        return writer->writeFromAudioSampleBuffer (audio, 0, 4800);
    }
}

// Gives each test a fresh processor and editor. A fatal failure in SetUp skips the test body but
// still runs TearDown, so the clean-up has to cope with an editor that was not created.
class HOL1Editor : public TemporaryHomeTest
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<HOL1AudioProcessor>();
        processor->prepareToPlay (44100.0, 512);
        editor.reset (dynamic_cast<HOL1AudioProcessorEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        // The combo boxes are told apart by child order alone: presets first, IRs second.
        // Reordering the editor's children would swap them.
        const auto combos = childrenOfType<juce::ComboBox> (*editor);
        ASSERT_EQ (combos.size(), 2);
        presetCombo = combos[0];
        irCombo = combos[1];
    }

    void TearDown() override
    {
        // Closes dialogs a test left open, one per pass, with 20 ms for each to go away. The limit
        // of ten keeps a window that will not close from hanging the run.
        for (int attempt = 0; attempt < 10 && openAlertWindow() != nullptr; ++attempt)
        {
            openAlertWindow()->exitModalState (0);
            runMessageLoopFor (20);
        }
        // JUCE needs the editor gone before its processor. A test may already have destroyed the
        // editor; the reset then does nothing.
        editor.reset();
        processor.reset();
    }

    juce::StringArray itemTexts (juce::ComboBox& combo)
    {
        juce::StringArray texts;
        for (int i = 0; i < combo.getNumItems(); ++i)
            texts.add (combo.getItemText (i));
        return texts;
    }

    std::unique_ptr<HOL1AudioProcessor> processor;
    std::unique_ptr<HOL1AudioProcessorEditor> editor;
    // Both pointers belong to the editor and dangle once it is reset.
    juce::ComboBox* presetCombo = nullptr;
    juce::ComboBox* irCombo = nullptr;
};

TEST_F (HOL1Editor, IsLaidOutAsDesigned)
{

    struct Expected { const char* what; juce::Rectangle<int> bounds; };
    // Each rectangle is x, y, width, height within the parent. "Folder" ends at 958 + 70 = 1028,
    // the same right edge as the visualizer at 12 + 1016.
    const Expected buttons[] {
        { "<", { 737, 16, 28, 38 } }, { ">", { 768, 16, 28, 38 } }, { "Save", { 806, 16, 70, 38 } },
        { "Delete", { 882, 16, 70, 38 } }, { "Folder", { 958, 16, 70, 38 } }, { "Load IR...", { 722, 84, 110, 28 } },
        { "Delete IR", { 838, 84, 90, 28 } }, { "IR Folder", { 934, 84, 90, 28 } },
    };
    for (const auto& item : buttons)
    {
        auto* button = buttonNamed (*editor, item.what);
        // Stops here on a missing button, since the next line dereferences the pointer.
        ASSERT_NE (button, nullptr) << item.what;
        EXPECT_EQ (button->getBounds(), item.bounds) << item.what;
    }

    const Expected labels[] {
        { "HOL - 1", { 24, 8, 212, 38 } }, { "Velour Convolution Reverb", { 24, 46, 212, 16 } }, { "Impulse:", { 16, 84, 70, 28 } },
        { "SIZE", { 22, 440, 199, 18 } }, { "MIX", { 818, 440, 199, 18 } }, { "LOW CUT", { 22, 600, 249, 18 } },
        { "OUTPUT", { 769, 600, 249, 18 } },
    };
    for (const auto& item : labels)
    {
        auto* label = labelNamed (*editor, item.what);
        ASSERT_NE (label, nullptr) << item.what;
        EXPECT_EQ (label->getBounds(), item.bounds) << item.what;
    }

    EXPECT_EQ (presetCombo->getBounds(), juce::Rectangle<int> (272, 16, 457, 38));
    EXPECT_EQ (irCombo->getBounds(), juce::Rectangle<int> (90, 84, 622, 28));
    EXPECT_EQ (editor->getVisualizer().getBounds(), juce::Rectangle<int> (12, 122, 1016, 300));
    // Sliders come in child order, and the first and last stand for the row. Slider 0 is centred
    // under "SIZE": 26 + 191 / 2 and 22 + 199 / 2 both give 121.5. Slider 8 shares the centre
    // 893.5 with "OUTPUT".
    const auto sliders = childrenOfType<juce::Slider> (*editor);
    ASSERT_EQ (sliders.size(), 9);
    EXPECT_EQ (sliders[0]->getBounds(), juce::Rectangle<int> (26, 462, 191, 104));
    EXPECT_EQ (sliders[8]->getBounds(), juce::Rectangle<int> (773, 622, 241, 32));
}

TEST_F (HOL1Editor, ListsPresetsAndRoomsAndFollowsTheChoice)
{
    EXPECT_EQ (presetCombo->getNumItems(), 16);
    EXPECT_EQ (presetCombo->getText(), "Default");
    EXPECT_EQ (irCombo->getNumItems(), 12);
    EXPECT_EQ (irCombo->getText(), "Concert Hall");

    // The list wraps: stepping back from "Default" lands on the last factory preset. A triggered
    // click is posted, not run at once, so the text changes only after the message loop has run.
    buttonNamed (*editor, "<")->triggerClick();
    runMessageLoopFor (60);
    EXPECT_EQ (presetCombo->getText(), "Vintage 80s Vocal");
    EXPECT_EQ (irCombo->getText(), "Studio Plate") << "the preset's room";

    // Two clicks are queued before the loop runs, and both must count: the first wraps forward to
    // "Default", the second reaches "Grand Cathedral".
    buttonNamed (*editor, ">")->triggerClick();
    buttonNamed (*editor, ">")->triggerClick();
    runMessageLoopFor (60);
    EXPECT_EQ (presetCombo->getText(), "Grand Cathedral");

    // The synchronous notification runs the change handler before the call returns; the wait is
    // for the rebuilt IR to reach the visualizer.
    irCombo->setSelectedId (9, juce::sendNotificationSync);   // Drum Room
    runMessageLoopFor (150);
    EXPECT_EQ (processor->getSelectedIRName(), "Drum Room");
    // Only the start is compared, because the rendered description goes on with the length and
    // channel count.
    EXPECT_TRUE (editor->getVisualizer().getIRName().startsWith ("Drum Room")) << editor->getVisualizer().getIRName();
    EXPECT_EQ (editor->getVisualizer().getEnvelopeLeft().size(), 720u);
}

TEST_F (HOL1Editor, SavesAPresetWithItsRoomAndRefusesToDeleteFactoryOnes)
{
    // "Default" is still selected, so the click must lead to a refusal instead of a question.
    buttonNamed (*editor, "Delete")->triggerClick();
    runMessageLoopFor (50);
    ASSERT_NE (openAlertWindow(), nullptr);
    EXPECT_EQ (openAlertWindow()->getName(), "Cannot delete factory preset");
    openAlertWindow()->exitModalState (0);
    runMessageLoopFor (30);

    // The room is changed on the processor, not through the combo box, so the saved file shows
    // which of them the preset is taken from.
    processor->setSelectedIRName ("Vocal Room");
    buttonNamed (*editor, "Save")->triggerClick();
    runMessageLoopFor (50);
    auto* dialog = openAlertWindow();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Save Preset");
    // The spaces around the name must be trimmed, both in the file name and in the list.
    dialog->getTextEditor ("name")->setText (" Booth ");
    dialog->exitModalState (1);
    runMessageLoopFor (80);
    const auto file = home().getChildFile (".config/HOL-1/Presets/Booth.xml");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (juce::parseXML (file)->getStringAttribute ("ir"), "Vocal Room");
    EXPECT_EQ (presetCombo->getText(), "Booth");
    EXPECT_TRUE (itemTexts (*presetCombo).contains ("Booth"));

    // Saving made "Booth" the current preset, so the same button now asks for confirmation, and 1
    // deletes the file.
    buttonNamed (*editor, "Delete")->triggerClick();
    runMessageLoopFor (50);
    ASSERT_NE (openAlertWindow(), nullptr);
    EXPECT_EQ (openAlertWindow()->getName(), "Delete Preset");
    openAlertWindow()->exitModalState (1);
    runMessageLoopFor (80);
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (presetCombo->getNumItems(), 16);
}

TEST_F (HOL1Editor, ImportsAUserIRSelectsItAndDeletesItAgain)
{
    const auto source = home().getChildFile ("Downloads/Stairwell.wav");
    ASSERT_TRUE (source.getParentDirectory().createDirectory());
    ASSERT_TRUE (writeImpulseWav (source));

    // An older file of that name is replaced.
    const auto destination = home().getChildFile (".config/HOL-1/IRs/Stairwell.wav");
    ASSERT_TRUE (destination.getParentDirectory().createDirectory());
    ASSERT_TRUE (destination.replaceWithText ("old"));

    ASSERT_TRUE (editor->importIR (source));
    // The old file held three bytes, so equal sizes show that its content was replaced.
    EXPECT_EQ (destination.getSize(), source.getSize());
    EXPECT_TRUE (source.existsAsFile());
    // Checked before the message loop runs: the import itself must select the new IR and refresh
    // the list. User IRs are named "[User] " plus the file name without its extension.
    EXPECT_EQ (processor->getSelectedIRName(), "[User] Stairwell");
    EXPECT_EQ (irCombo->getText(), "[User] Stairwell");
    EXPECT_TRUE (itemTexts (*irCombo).contains ("[User] Stairwell"));
    runMessageLoopFor (150);
    EXPECT_TRUE (editor->getVisualizer().getIRName().startsWith ("[User] Stairwell"));

    // Importing the file that is already there keeps it.
    ASSERT_TRUE (editor->importIR (destination));
    // Source and destination are the same file here. Clearing the destination before copying would
    // destroy the only copy.
    EXPECT_TRUE (destination.existsAsFile());

    buttonNamed (*editor, "Delete IR")->triggerClick();
    runMessageLoopFor (50);
    ASSERT_NE (openAlertWindow(), nullptr);
    EXPECT_EQ (openAlertWindow()->getName(), "Delete User IR");
    openAlertWindow()->exitModalState (1);
    runMessageLoopFor (80);
    EXPECT_FALSE (destination.exists());
    // With its IR deleted, the selection falls back to the library's first room, which is a
    // factory one, so the next click is refused.
    EXPECT_EQ (processor->getSelectedIRName(), "Grand Cathedral");
    EXPECT_EQ (irCombo->getNumItems(), 12);

    buttonNamed (*editor, "Delete IR")->triggerClick();
    runMessageLoopFor (50);
    ASSERT_NE (openAlertWindow(), nullptr);
    EXPECT_EQ (openAlertWindow()->getName(), "Cannot delete factory IR");
    openAlertWindow()->exitModalState (0);
    runMessageLoopFor (30);
}

// Checks lifetimes: a dialog answer and an IR delivery are both outstanding when the editor is
// destroyed, and neither may act on it afterwards.
TEST_F (HOL1Editor, LateAnswersAndLateIRsFindTheEditorGone)
{
    buttonNamed (*editor, "Save")->triggerClick();
    runMessageLoopFor (50);
    auto* dialog = openAlertWindow();
    ASSERT_NE (dialog, nullptr);
    dialog->getTextEditor ("name")->setText ("Orphan");

    processor->setSelectedIRName ("Opera House");   // a rebuild whose delivery is posted
    processor->rebuildAndLoadIR();
    editor.reset();
    // Confirms a save whose editor no longer exists. The loop below then runs this answer and the
    // posted delivery, and no preset file may appear.
    dialog->exitModalState (1);
    runMessageLoopFor (80);
    EXPECT_FALSE (home().getChildFile (".config/HOL-1/Presets/Orphan.xml").exists());
}

TEST_F (HOL1Editor, SnapshotShowsTheConvolutionField)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    runMessageLoopFor (150);
    // Forty blocks of sine, about 0.46 s at 44.1 kHz, then fifty silent ones for the tail. The
    // buffer is refilled each time because processBlock writes its output into it.
    for (int block = 0; block < 90; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (channel, i, block < 40 ? 0.5f * (float) std::sin (0.03 * (block * 512 + i)) : 0.0f);
        processor->processBlock (buffer, midi);
        // Gives the editor's timers time between blocks, thirty times in all, so that the display
        // moves along with the sound.
        if (block % 3 == 0)
            runMessageLoopFor (31);
    }

    editor->setVisible (true);
    runMessageLoopFor (100);
    ASSERT_TRUE (writeSnapshot (*editor, getTestArtifactsFolder().getChildFile ("hol1-editor.png")));
    EXPECT_EQ (editor->getVisualizer().getEnvelopeLeft().size(), 720u);
    EXPECT_GT (editor->getVisualizer().getPeakHold(), 0.01f) << "the playhead swept after the burst";
}

// Calls advance() directly, one call per display tick, so ring and playhead figures do not depend
// on timers.
TEST (HOL1ConvolutionVisualizer, SpawnsRingsWithTheSoundAndKeepsItsCreditBounded)
{
    ConvolutionEngine engine;
    ConvolutionVisualizer visualizer (engine);
    juce::AudioBuffer<float> ir (1, 44100);
    ir.clear();
    // With 44100 samples over 720 points, each point covers about 61 samples, so the peak at
    // sample 10 belongs to point 0.
    ir.setSample (0, 10, 0.8f);
    visualizer.setImpulseResponse (ir, 44100.0, "Mono  1.00 s");
    const auto left = visualizer.getEnvelopeLeft(), right = visualizer.getEnvelopeRight();
    ASSERT_EQ (left.size(), 720u);
    EXPECT_EQ (left, right) << "a mono IR fills both";
    EXPECT_FLOAT_EQ (left[0], 0.8f);
    EXPECT_FLOAT_EQ (visualizer.getIRLengthSeconds(), 1.0f);

    // Silence for a long time: no ring starts and the credit stops at its cap.
    for (int tick = 0; tick < 100000; ++tick)
        visualizer.advance (0.0f);
    EXPECT_FLOAT_EQ (visualizer.getSpawnCredit(), ConvolutionVisualizer::maximumSpawnCredit);
    // An age beyond its life marks a ring as not living, so silence must leave every slot in that
    // state.
    for (const auto& ring : visualizer.getRings())
        EXPECT_GT (ring.age, ring.life);

    // Sound: the credit is spent at once; rings live 0.6 s at least.
    for (int tick = 0; tick < 4; ++tick)
        visualizer.advance (0.05f);
    EXPECT_LT (visualizer.getSpawnCredit(), 1.0f);
    int living = 0;
    for (const auto& ring : visualizer.getRings())
        if (ring.age <= ring.life)
        {
            ++living;
            EXPECT_FLOAT_EQ (ring.life, 0.6f);
        }
    EXPECT_EQ (living, ConvolutionVisualizer::numRings);

    // The playhead crosses a 1 s IR in 32 ticks and restarts only past 60 %.
    for (int tick = 0; tick < 40; ++tick)
        visualizer.advance (0.0f);
    // Forty silent ticks of 1/32 would make 1.25, so the playhead is seen to stop at 1.1.
    EXPECT_FLOAT_EQ (visualizer.getPlayhead(), 1.1f);
    visualizer.advance (0.05f);
    // The restart and the first step happen in one tick: 0 + 1/32 = 0.03125.
    EXPECT_NEAR (visualizer.getPlayhead(), 0.03125f, 1.0e-6f);

    visualizer.setImpulseResponse ({}, 44100.0, {});
    EXPECT_TRUE (visualizer.getEnvelopeLeft().empty());
}
