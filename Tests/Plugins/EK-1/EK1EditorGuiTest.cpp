/*
 * Builds a real processor and editor for each fixture test and checks what the window shows:
 * bounds, combo and knob texts, alert windows and the pixels of a snapshot. Tests find their
 * controls in the component tree by text or type. Clicks and dialog answers are delivered as
 * messages, so a test runs the message loop between such a step and its check. The last two tests
 * need no editor and call the text formatters and the echo layout directly with fixed numbers.
 */
#include "EK1AudioProcessor.h"
#include "EK1AudioProcessorEditor.h"
#include "ValueTexts.h"

#include "Support/ComponentSearch.h"
#include "Support/MessageLoop.h"
#include "Support/PluginParameters.h"
#include "Support/TemporaryHome.h"
#include "Support/TestArtifacts.h"

#include <gtest/gtest.h>

// EK-1's window under Xvfb: layout, preset row, knob texts and the display.
using namespace wirebank::test;

namespace
{
    EK1LabeledKnob* knobNamed (juce::Component& parent, const juce::String& caption)
    {
        for (auto* knob : childrenOfType<EK1LabeledKnob> (parent))
            if (knob->label.getText() == caption)
                return knob;
        return nullptr;
    }

}

class EK1Editor : public TemporaryHomeTest
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<EK1AudioProcessor>();
        processor->prepareToPlay (44100.0, 512);
        // createEditor() returns a raw pointer that the caller owns. If the cast fails, the
        // assertion ends the setup before presetCombo is looked up through a null editor.
        editor.reset (dynamic_cast<EK1AudioProcessorEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        presetCombo = childrenOfType<juce::ComboBox> (*editor).getFirst();
    }

    void TearDown() override
    {
        // A test stopped by a failed assertion can leave its dialog open. Answer 0 cancels it, and
        // the loop run lets its callback finish while the editor still exists.
        if (auto* window = openAlertWindow())
            window->exitModalState (0);
        wirebank::test::runMessageLoopFor (20);
        // The editor works on the processor, so it has to go first.
        editor.reset();
        processor.reset();
    }

    std::unique_ptr<EK1AudioProcessor> processor;
    std::unique_ptr<EK1AudioProcessorEditor> editor;
    // Not owned: it points into the editor and is invalid once the editor is reset.
    juce::ComboBox* presetCombo = nullptr;
};

TEST_F (EK1Editor, IsLaidOutAsDesigned)
{

    struct Expected { const char* what; juce::Rectangle<int> bounds; };
    const Expected expected[] {
        { "<", { 260, 26, 28, 28 } }, { ">", { 576, 26, 28, 28 } }, { "Save", { 616, 26, 60, 28 } },
        { "Save As", { 680, 26, 70, 28 } }, { "Delete", { 754, 26, 70, 28 } }, { "Link", { 20, 304, 80, 24 } },
        { "Sync", { 108, 304, 80, 24 } },
    };
    for (const auto& item : expected)
    {
        auto* button = buttonNamed (*editor, item.what);
        ASSERT_NE (button, nullptr) << item.what;
        EXPECT_EQ (button->getBounds(), item.bounds) << item.what;
    }

    const Expected knobs[] {
        { "INPUT", { 24, 338, 120, 102 } }, { "MIX", { 664, 338, 120, 102 } }, { "OUTPUT", { 792, 338, 124, 102 } },
        { "LOW CUT", { 24, 466, 120, 102 } }, { "DUCKING", { 792, 466, 124, 102 } },
    };
    for (const auto& item : knobs)
    {
        auto* knob = knobNamed (*editor, item.what);
        ASSERT_NE (knob, nullptr) << item.what;
        EXPECT_EQ (knob->getBounds(), item.bounds) << item.what;
    }
    EXPECT_EQ (childrenOfType<EK1LabeledKnob> (*editor).size(), 14);
    EXPECT_EQ (childrenOfType<DelayVisualizer> (*editor).getFirst()->getBounds(), juce::Rectangle<int> (16, 80, 908, 174));
    EXPECT_EQ (presetCombo->getBounds(), juce::Rectangle<int> (292, 26, 280, 28));

    // combos[0] is the preset list. The size is asserted first because combos[1] is dereferenced
    // below.
    const auto combos = childrenOfType<juce::ComboBox> (*editor);
    ASSERT_EQ (combos.size(), 3);
    EXPECT_EQ (combos[1]->getBounds(), juce::Rectangle<int> (254, 304, 80, 24));
    EXPECT_EQ (combos[1]->getNumItems(), 14);
    EXPECT_EQ (combos[1]->getText(), "1/8");
}

TEST_F (EK1Editor, ShowsTheFactoryListWithInitSelectedAndMarksChanges)
{
    ASSERT_EQ (presetCombo->getNumItems(), 8);
    // Indexes count from 0 and item IDs from 1, so Init at index 3 has ID 4, and ID 0 means that
    // nothing is selected.
    EXPECT_EQ (presetCombo->getItemText (3), "Init");
    EXPECT_EQ (presetCombo->getSelectedId(), 4);

    setPlain (*processor, "feedback", 0.7f);
    wirebank::test::runMessageLoopFor (250);   // the parameter tree takes the value on its timer
    EXPECT_EQ (presetCombo->getText(), "Init*");
    EXPECT_EQ (presetCombo->getSelectedId(), 0);

    // "Init*" matches no item, which left the selection at 0. Choosing ID 4 therefore counts as a
    // change and reloads Init, taking feedback from 0.7 back to 0.4.
    presetCombo->setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (presetCombo->getSelectedId(), 4);
    EXPECT_EQ (presetCombo->getText(), "Init");
    EXPECT_NEAR (processor->apvts.getRawParameterValue ("feedback")->load(), 0.4f, 1.0e-6f);

    presetCombo->setSelectedId (6, juce::sendNotificationSync);
    EXPECT_EQ (processor->presetManager->getCurrentPresetName(), "Slap-Back");
    // ID 6 was Slap-Back at index 5, so one step forward gives index 6. triggerClick() only posts
    // the click, hence the loop run before the check.
    buttonNamed (*editor, ">")->triggerClick();
    wirebank::test::runMessageLoopFor (20);
    EXPECT_EQ (presetCombo->getText(), "Tape Saturated");
}

TEST_F (EK1Editor, SaveAsksForANameOnlyForInitAndDeleteAsksFirst)
{
    // Init is current at this point, so Save has to ask for a name.
    buttonNamed (*editor, "Save")->triggerClick();
    wirebank::test::runMessageLoopFor (50);
    auto* dialog = openAlertWindow();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Save Preset");
    dialog->getTextEditor ("name")->setText ("  Long Tail  ");
    dialog->exitModalState (1);
    wirebank::test::runMessageLoopFor (50);
    EXPECT_EQ (processor->presetManager->getCurrentPresetName(), "Long Tail");
    EXPECT_EQ (presetCombo->getText(), "Long Tail");

    buttonNamed (*editor, "Delete")->triggerClick();
    wirebank::test::runMessageLoopFor (50);
    dialog = openAlertWindow();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Delete Preset");
    dialog->exitModalState (0);   // Cancel
    wirebank::test::runMessageLoopFor (50);
    EXPECT_TRUE (processor->presetManager->getPresetNames().contains ("Long Tail"));

    buttonNamed (*editor, "Delete")->triggerClick();
    wirebank::test::runMessageLoopFor (50);
    ASSERT_NE (openAlertWindow(), nullptr);
    openAlertWindow()->exitModalState (1);
    wirebank::test::runMessageLoopFor (50);
    EXPECT_FALSE (processor->presetManager->getPresetNames().contains ("Long Tail"));
    // Deleting the current preset falls back to the name Init, marked as changed.
    EXPECT_EQ (presetCombo->getText(), "Init*");
}

TEST_F (EK1Editor, ADialogAnsweredAfterTheEditorClosedDoesNothing)
{
    buttonNamed (*editor, "Save As")->triggerClick();
    wirebank::test::runMessageLoopFor (50);
    auto* dialog = openAlertWindow();
    ASSERT_NE (dialog, nullptr);
    dialog->getTextEditor ("name")->setText ("Orphan");
    // The window outlives the editor, so the confirming answer 1 arrives when the editor that
    // asked is gone. The callback has to cope with that and write no preset file.
    editor.reset();
    dialog->exitModalState (1);
    wirebank::test::runMessageLoopFor (50);
    EXPECT_FALSE (home().getChildFile (".config/EK-1/Presets/Orphan.ek1preset").exists());
}

TEST_F (EK1Editor, KnobsShowTheirUnitsAndReadTypedPercentages)
{
    struct Case { const char* caption; const char* text; };
    const Case cases[] {
        { "FEEDBACK", "40 %" }, { "TIME L", "350.0 ms" }, { "HIGH CUT", "10.00 kHz" }, { "LOW CUT", "80 Hz" },
        { "MOD RATE", "0 Hz" }, { "MIX", "35 %" },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ (knobNamed (*editor, testCase.caption)->slider.getTextFromValue (knobNamed (*editor, testCase.caption)->slider.getValue()),
                   testCase.text) << testCase.caption;

    // The slider's own parser must take "55" as 55 %. The synchronous notification lets the
    // parameter be read at once, without a loop run.
    auto& feedback = knobNamed (*editor, "FEEDBACK")->slider;
    feedback.setValue (feedback.getValueFromText ("55"), juce::sendNotificationSync);
    EXPECT_NEAR (processor->apvts.getRawParameterValue ("feedback")->load(), 0.55f, 1.0e-4f);
}

TEST_F (EK1Editor, SnapshotShowsEchoesOfAPlayingSignal)
{
    setPlain (*processor, "crossfeed", 0.5f);
    setPlain (*processor, "feedback", 0.6f);
    setPlain (*processor, "modDepth", 0.4f);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Blocks 0-2, 20-22 and 40-42 carry a tone, the others silence: bursts of 1536 samples, about
    // 35 ms, starting some 232 ms apart. The buffer is refilled for each block because
    // processBlock() writes its output over the input.
    for (int block = 0; block < 60; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (channel, i, block % 20 < 3 ? 0.6f * (float) std::sin (0.05 * (block * 512 + i)) : 0.0f);
        processor->processBlock (buffer, midi);
    }

    editor->setVisible (true);
    wirebank::test::runMessageLoopFor (100);
    ASSERT_TRUE (writeSnapshot (*editor, getTestArtifactsFolder().getChildFile ("ek1-editor.png")));
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());

    // The display's lanes hold lit echoes: bright pixels right of the emitters.
    int bright = 0;
    // The scanned area lies inside the display, which spans x 16 to 924 and y 80 to 254. The limit
    // of 50 out of 124800 pixels asks for some light, not for an exact picture.
    for (int y = 90; y < 250; ++y)
        for (int x = 120; x < 900; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.6f)
                ++bright;
    EXPECT_GT (bright, 50);
}

TEST (EK1ValueTexts, FormatAndReadAsTheKnobsShowThem)
{
    struct Case { juce::String (*format) (double); double value; const char* text; };
    // The values sit at rounding and unit edges: 999.99 Hz is cut to 999 rather than rounded up,
    // and kHz begins at exactly 1000. Percentages do round, so 0.004 gives 0 % and 0.006 gives 1
    // %.
    const Case cases[] {
        { ValueTexts::milliseconds, 1.0, "1.0 ms" }, { ValueTexts::milliseconds, 1234.56, "1234.6 ms" },
        { ValueTexts::frequency, 999.99, "999 Hz" }, { ValueTexts::frequency, 1000.0, "1.00 kHz" },
        { ValueTexts::frequency, 12000.0, "12.00 kHz" }, { ValueTexts::percent, 0.004, "0 %" },
        { ValueTexts::percent, 0.006, "1 %" }, { ValueTexts::percent, 0.255, "26 %" },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ (testCase.format (testCase.value), testCase.text) << testCase.value;

    EXPECT_DOUBLE_EQ (ValueTexts::percentFromText ("25"), 0.25);
    EXPECT_DOUBLE_EQ (ValueTexts::percentFromText ("  25 %"), 0.25);
    EXPECT_DOUBLE_EQ (ValueTexts::percentFromText ("loud"), 0.0);
}

TEST (EK1DelayVisualizer, DrawsTheEchoesThatFitTheSpanAndStillSound)
{
    struct Case { float delayMs, feedback, modDepth; int echoes; float lastX; };
    // Echo n lies at n * delay / 2500 * 1000 pixels. At 100 ms the step is 40 pixels and 25 echoes
    // would fit, yet the list ends at 16. Without feedback just the first remains, a delay beyond
    // 2500 ms leaves none, and the fifth echo at 500 ms lands on 1000, which still counts as
    // inside.
    const Case cases[] {
        { 100.0f, 1.0f, 0.0f, 16, 640.0f },   // the last at 1600 ms of a 1000-pixel, 2500 ms lane
        { 100.0f, 0.0f, 0.0f, 1, 40.0f },
        { 2600.0f, 0.9f, 0.0f, 0, 0.0f },
        { 500.0f, 0.5f, 0.0f, 5, 1000.0f },
    };
    for (const auto& testCase : cases)
    {
        const DelayVisualizer::LaneValues values { 0.5f, 0.5f, testCase.delayMs, testCase.feedback, 0.0f, 0.0f, testCase.modDepth };
        const auto echoes = DelayVisualizer::echoes (values, 0.0f, 1000.0f);
        ASSERT_EQ (echoes.size(), testCase.echoes) << testCase.delayMs << " ms, feedback " << testCase.feedback;
        if (testCase.echoes > 0)
        {
            EXPECT_NEAR (echoes.getLast().x, testCase.lastX, 1.0e-3f);
        }
    }

    // Full modulation moves an echo by up to 4 % of its distance.
    const DelayVisualizer::LaneValues wobbling { 0.0f, 0.0f, 500.0f, 1.0f, 0.0f, 0.25f, 1.0f };
    // 500 ms lies at 200 pixels, so 4 % adds 8 and the first echo is expected at 208.
    EXPECT_NEAR (DelayVisualizer::echoes (wobbling, 0.0f, 1000.0f)[0].x, 200.0f * 1.04f, 1.0e-3f);
}
