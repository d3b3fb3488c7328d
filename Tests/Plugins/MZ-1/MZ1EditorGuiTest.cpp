/*
 * Builds the real editor on a prepared processor and works it as a user would: it clicks buttons
 * found by their text, answers the dialogs, then reads back the widgets, the processor and the
 * preset files under the fixture's home folder. JUCE delivers triggered clicks and modal results
 * through the message loop, so the tests let the loop run for a moment before they check the
 * outcome. The last test needs neither editor nor loop, as it steps a bare visualizer by hand.
 */
#include "MZ1AudioProcessor.h"
#include "MZ1AudioProcessorEditor.h"

#include "Support/ComponentSearch.h"
#include "Support/MessageLoop.h"
#include "Support/TemporaryHome.h"
#include "Support/TestArtifacts.h"

#include <gtest/gtest.h>

// MZ-1's window under Xvfb: layout, preset browser, dialogs and the reverb field.
using namespace wirebank::test;

class MZ1Editor : public TemporaryHomeTest
{
protected:
    // The preset box is found by its place as the first combo box among the editor's children, so
    // adding another before it would break the tests that use presetCombo. A failed assertion here
    // keeps the test body from running with a null editor.
    void SetUp() override
    {
        processor = std::make_unique<MZ1AudioProcessor>();
        processor->prepareToPlay (44100.0, 512);
        editor.reset (dynamic_cast<MZ1AudioProcessorEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        presetCombo = childrenOfType<juce::ComboBox> (*editor).getFirst();
    }

    // Order matters: open dialogs are dismissed first, with 0 as the cancelling result, and the
    // loop then runs so that their callbacks finish while editor and processor still exist. The
    // editor goes before the processor it was created from.
    void TearDown() override
    {
        while (auto* window = openAlertWindow())
            window->exitModalState (0);
        wirebank::test::runMessageLoopFor (20);
        editor.reset();
        processor.reset();
    }

    // Declared before the editor so that, even without TearDown, the editor is destroyed first.
    std::unique_ptr<MZ1AudioProcessor> processor;
    std::unique_ptr<MZ1AudioProcessorEditor> editor;
    // Owned by the editor, so it dangles once the editor is reset.
    juce::ComboBox* presetCombo = nullptr;
};

TEST_F (MZ1Editor, IsLaidOutAsDesigned)
{

    // Bounds are x, y, width and height in the editor's own coordinates, for direct children.
    struct Expected { const char* what; juce::Rectangle<int> bounds; };
    const Expected buttons[] {
        { "<", { 697, 16, 28, 38 } }, { ">", { 728, 16, 28, 38 } }, { "Save", { 766, 16, 70, 38 } },
        { "Delete", { 842, 16, 70, 38 } }, { "Folder", { 918, 16, 70, 38 } },
    };
    for (const auto& item : buttons)
        EXPECT_EQ (buttonNamed (*editor, item.what)->getBounds(), item.bounds) << item.what;

    const Expected labels[] {
        { "MZ - 1", { 24, 8, 172, 38 } }, { "Velour Reverb", { 24, 46, 172, 16 } }, { "SIZE", { 30, 390, 156, 18 } },
        { "MIX", { 810, 390, 156, 18 } }, { "Character", { 32, 560, 75, 20 } }, { "DIFFUSION", { 240, 562, 60, 16 } },
        { "HIGH CUT", { 786, 562, 60, 16 } },
    };
    for (const auto& item : labels)
    {
        auto* label = labelNamed (*editor, item.what);
        ASSERT_NE (label, nullptr) << item.what;
        EXPECT_EQ (label->getBounds(), item.bounds) << item.what;
    }

    EXPECT_EQ (presetCombo->getBounds(), juce::Rectangle<int> (232, 16, 457, 38));
    EXPECT_EQ (childrenOfType<juce::ComboBox> (*editor)[1]->getBounds(), juce::Rectangle<int> (111, 556, 117, 28));
    EXPECT_EQ (childrenOfType<ReverbVisualizer> (*editor).getFirst()->getBounds(), juce::Rectangle<int> (20, 84, 960, 286));
    // Children come back in the order they were added, so the indices below stand for that order:
    // slider 0 is one of the large ones (148 by 104), slider 6 one of the small ones (118 by 36).
    const auto sliders = childrenOfType<juce::Slider> (*editor);
    ASSERT_EQ (sliders.size(), 10);
    EXPECT_EQ (sliders[0]->getBounds(), juce::Rectangle<int> (34, 412, 148, 104));
    EXPECT_EQ (sliders[6]->getBounds(), juce::Rectangle<int> (302, 552, 118, 36));
}

TEST_F (MZ1Editor, BrowsesFactoryThenUserPresetsAndShowsTheCurrentOne)
{
    EXPECT_EQ (presetCombo->getNumItems(), 20);
    EXPECT_EQ (presetCombo->getText(), "Default");

    // Default is the first of the 20 presets, so one step back wraps round to the end of the list.
    buttonNamed (*editor, "<")->triggerClick();
    wirebank::test::runMessageLoopFor (30);
    EXPECT_EQ (presetCombo->getText(), "Soft Bloom");
    EXPECT_EQ (processor->presetManager.currentPresetName, "Soft Bloom");

    presetCombo->setSelectedId (4, juce::sendNotificationSync);
    wirebank::test::runMessageLoopFor (30);
    EXPECT_EQ (processor->presetManager.currentPresetName, "Cathedral");
    // Cathedral is both the name of the preset and a choice of the character parameter; the preset
    // must set the parameter, and the second combo box must follow it.
    EXPECT_EQ (processor->apvts.getParameter ("character")->getCurrentValueAsText(), "Cathedral");
    EXPECT_EQ (childrenOfType<juce::ComboBox> (*editor)[1]->getText(), "Cathedral");
}

TEST_F (MZ1Editor, SavesUnderATypedNameAndRefusesToDeleteFactoryPresets)
{
    // A fresh processor has the factory preset Default selected, so Delete brings a warning rather
    // than a question.
    buttonNamed (*editor, "Delete")->triggerClick();
    wirebank::test::runMessageLoopFor (50);
    auto* warning = openAlertWindow();
    ASSERT_NE (warning, nullptr);
    EXPECT_EQ (warning->getName(), "Cannot delete factory preset");
    warning->exitModalState (0);
    wirebank::test::runMessageLoopFor (30);

    buttonNamed (*editor, "Save")->triggerClick();
    wirebank::test::runMessageLoopFor (50);
    auto* dialog = openAlertWindow();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Save Preset");
    // A slash cannot be part of a file name: the file becomes Room_2.xml, while the list goes on
    // showing the name as typed.
    dialog->getTextEditor ("name")->setText ("Room/2");
    dialog->exitModalState (1);
    wirebank::test::runMessageLoopFor (80);
    EXPECT_TRUE (home().getChildFile (".config/MZ-1/Presets/Room_2.xml").existsAsFile());
    EXPECT_EQ (presetCombo->getText(), "Room/2");
    EXPECT_EQ (presetCombo->getNumItems(), 21);

    // The saved preset is now the current one and belongs to the user, so the same button asks for
    // confirmation; result 1 confirms, and the list drops from 21 back to 20.
    buttonNamed (*editor, "Delete")->triggerClick();
    wirebank::test::runMessageLoopFor (50);
    ASSERT_NE (openAlertWindow(), nullptr);
    EXPECT_EQ (openAlertWindow()->getName(), "Delete Preset");
    openAlertWindow()->exitModalState (1);
    wirebank::test::runMessageLoopFor (80);
    EXPECT_FALSE (home().getChildFile (".config/MZ-1/Presets/Room_2.xml").exists());
    EXPECT_EQ (presetCombo->getNumItems(), 20);
}

TEST_F (MZ1Editor, ADialogAnsweredAfterTheEditorClosedDoesNothing)
{
    buttonNamed (*editor, "Save")->triggerClick();
    wirebank::test::runMessageLoopFor (50);
    auto* dialog = openAlertWindow();
    ASSERT_NE (dialog, nullptr);
    dialog->getTextEditor ("name")->setText ("Orphan");
    // The dialog outlives the editor here. Its result arrives only when the loop runs, after the
    // editor is gone, so the callback must not touch the editor or save anything.
    editor.reset();
    dialog->exitModalState (1);
    wirebank::test::runMessageLoopFor (50);
    EXPECT_FALSE (home().getChildFile (".config/MZ-1/Presets/Orphan.xml").exists());
}

TEST_F (MZ1Editor, SnapshotShowsTheReverbField)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // 80 blocks of 512 samples are about 0.93 s at 44.1 kHz, and the 27 pauses of 35 ms add up to
    // about 0.95 s, so the window's time keeps pace with the sound. The tone stops after 20
    // blocks, and the rest is reverb tail.
    for (int block = 0; block < 80; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (channel, i, block < 20 ? 0.5f * (float) std::sin (0.03 * (block * 512 + i)) : 0.0f);
        processor->processBlock (buffer, midi);
        if (block % 3 == 0)
            wirebank::test::runMessageLoopFor (35);
    }

    editor->setVisible (true);
    wirebank::test::runMessageLoopFor (100);
    ASSERT_TRUE (writeSnapshot (*editor, getTestArtifactsFolder().getChildFile ("mz1-editor.png")));
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    // This point lies inside the visualizer, which spans x 20 to 980 and y 84 to 370, so a field
    // left black fails.
    EXPECT_GT (image.getPixelAt (500, 200).getBrightness(), 0.05f);
}

TEST (MZ1ReverbVisualizer, SpawnsWavefrontsWithTheSoundAndKeepsItsCreditBounded)
{
    VelourReverb engine;
    ReverbVisualizer visualizer (engine);

    // Silence: nothing starts, the credit grows, but only up to its cap.
    for (int tick = 0; tick < 100000; ++tick)
        visualizer.advance (0.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ (visualizer.getSpawnCredit(), ReverbVisualizer::maximumSpawnCredit);
    for (const auto& wavefront : visualizer.getWavefronts())
        EXPECT_GT (wavefront.age, wavefront.lifetime) << "the first bright front has faded";

    // Sound: the credit is spent at once and the fronts live half the decay time.
    for (int tick = 0; tick < 3; ++tick)
        visualizer.advance (0.1f, 4.0f, 0.05f, 0.05f);
    EXPECT_LT (visualizer.getSpawnCredit(), 1.0f);
    int living = 0;
    for (const auto& wavefront : visualizer.getWavefronts())
        if (wavefront.age <= wavefront.lifetime)
        {
            ++living;
            EXPECT_FLOAT_EQ (wavefront.lifetime, 2.0f);
        }
    // Three ticks must be enough to fill each slot. A front counts as living until its age passes
    // its lifetime, here 2 s from a decay time of 4 s.
    EXPECT_EQ (living, ReverbVisualizer::numWavefronts);

    struct Window { float rt60, seconds; };
    // The window is 1.2 times the decay time within limits: 0.316 s gives 0.3792 s, 19.95 s would
    // give 23.94 s but stops at 10 s, and 0.01 s would give 0.012 s but is raised to 0.12 s.
    for (const auto& window : { Window { 1.0f, 1.2f }, Window { 0.316f, 0.3792f }, Window { 19.95f, 10.0f }, Window { 0.01f, 0.12f } })
        EXPECT_NEAR (ReverbVisualizer::plotWindowSeconds (window.rt60), window.seconds, 1.0e-4f) << window.rt60;
}
