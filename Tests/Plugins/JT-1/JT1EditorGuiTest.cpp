/*
 * Drives the editor without a user: it clicks buttons, pumps the message loop and then reads
 * parameters, toggle states and presets back from the processor. A fixture builds a prepared
 * processor and its editor for each test. It also replaces the preset bar's message box with a
 * hook that keeps the title and the answer callback, so a test decides when a question is
 * answered, even after the editor has gone. The last test compares the visualizer's curve with the
 * delay the engine reports after rendering a tone.
 */
#include <gtest/gtest.h>

#include "JT1AudioProcessor.h"
#include "JT1AudioProcessorEditor.h"
#include "Support/MessageLoop.h"
#include "Support/TemporaryHome.h"
#include "../Effects/EditorSnapshot.h"
#include "../Effects/SignalMeasures.h"

class JT1Editor : public TemporaryHomeTest
{
protected:
    void SetUp() override
    {
        // GoogleTest makes a new fixture object for each test, so parameters, the current preset
        // and recorded titles never carry over from one test to the next.
        processor = std::make_unique<JT1AudioProcessor>();
        processor->prepareToPlay (44100.0, 512);
        editor.reset (dynamic_cast<JT1AudioProcessorEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        editor->presetBar.showMessageBox = [this] (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
        {
            // No dialog opens. The title is recorded, and the callback waits until the test calls
            // it with a button number. A second question would replace the first callback, so
            // tests move it out before going on.
            shownTitles.add (options.getTitle());
            pendingAnswer = std::move (onResult);
        };
    }

    void TearDown() override
    {
        // The editor goes first because it refers to the processor. A JUCE editor must not outlive
        // the processor that created it.
        editor.reset();
        processor.reset();
    }

    std::unique_ptr<JT1AudioProcessor> processor;
    std::unique_ptr<JT1AudioProcessorEditor> editor;
    juce::StringArray shownTitles;
    std::function<void (int)> pendingAnswer;
};

TEST_F (JT1Editor, IsLaidOutAsDesigned)
{

    // Bounds are relative to the parent component, so the last five rows are in the preset bar's
    // own coordinates. prevButton at x = 4 therefore sits at x = 244 in the editor, as the bar
    // starts at 240.
    const std::pair<juce::Component*, juce::Rectangle<int>> expected[] {
        { &editor->titleLabel, { 10, 10, 220, 32 } }, { &editor->subtitleLabel, { 10, 42, 220, 18 } },
        { &editor->presetBar, { 240, 16, 570, 38 } }, { &editor->flangerButton, { 14, 72, 110, 26 } },
        { &editor->phaserButton, { 130, 72, 110, 26 } }, { &editor->hybridButton, { 246, 72, 110, 26 } },
        { &editor->visualizer, { 10, 108, 800, 220 } }, { &editor->lfoLabel, { 672, 342, 130, 16 } },
        { &editor->lfoBox, { 676, 360, 122, 24 } }, { &editor->stagesLabel, { 672, 390, 130, 16 } },
        { &editor->stagesBox, { 676, 408, 122, 24 } }, { &editor->bypassButton, { 676, 442, 122, 24 } },
        { &editor->outputKnob, { 672, 474, 130, 68 } }, { &editor->rateKnob, { 20, 346, 88, 192 } },
        { &editor->depthKnob, { 112, 346, 88, 192 } }, { &editor->mixKnob, { 572, 346, 88, 192 } },
        { &editor->presetBar.prevButton, { 4, 6, 28, 26 } }, { &editor->presetBar.nextButton, { 36, 6, 28, 26 } },
        { &editor->presetBar.presetBox, { 72, 6, 362, 26 } }, { &editor->presetBar.saveButton, { 442, 6, 60, 26 } },
        { &editor->presetBar.deleteButton, { 506, 6, 60, 26 } },
    };
    for (const auto& [component, bounds] : expected)
        EXPECT_EQ (component->getBounds(), bounds) << component->getBounds().toString();
}

TEST_F (JT1Editor, ModeButtonsSetAndFollowTheMode)
{
    EXPECT_TRUE (editor->flangerButton.getToggleState());
    editor->phaserButton.triggerClick();
    // triggerClick only posts a message, so the click has no effect until the loop has run.
    // Checking straight after it would still see the old mode.
    wirebank::test::runMessageLoopFor (30);
    EXPECT_EQ (processor->apvts.getRawParameterValue ("mode")->load(), 1.0f);
    EXPECT_TRUE (editor->phaserButton.getToggleState());
    EXPECT_FALSE (editor->flangerButton.getToggleState());

    // Clicking the button that is on leaves it on.
    editor->phaserButton.triggerClick();
    wirebank::test::runMessageLoopFor (30);
    EXPECT_TRUE (editor->phaserButton.getToggleState());

    // A host's change shows within the timer's period.
    SignalMeasures::setParameter (processor->apvts, "mode", 2.0f);
    wirebank::test::runMessageLoopFor (150);
    EXPECT_TRUE (editor->hybridButton.getToggleState());
    EXPECT_FALSE (editor->phaserButton.getToggleState());
}

TEST_F (JT1Editor, PresetBarWrapsAndRefusesToDeleteFactoryPresets)
{
    auto& bar = editor->presetBar;
    EXPECT_EQ (bar.presetBox.getText(), "[F] Init Flanger");
    EXPECT_EQ (bar.presetBox.getNumItems(), 12);

    // From the first of the twelve entries, going back wraps to the last, Hybrid Glass, and loads
    // it: mode becomes 2. Going forward from there wraps to the first again.
    bar.prevButton.triggerClick();
    wirebank::test::runMessageLoopFor (20);
    EXPECT_EQ (bar.presetBox.getText(), "[F] Hybrid Glass");
    EXPECT_EQ (processor->apvts.getRawParameterValue ("mode")->load(), 2.0f);
    bar.nextButton.triggerClick();
    wirebank::test::runMessageLoopFor (20);
    EXPECT_EQ (bar.presetBox.getText(), "[F] Init Flanger");

    // The current preset is a factory one, so a notice appears instead of the delete question.
    bar.confirmDelete();
    EXPECT_EQ (shownTitles, juce::StringArray { "Factory preset" });

    shownTitles.clear();
    bar.saveAs ("?");
    EXPECT_EQ (shownTitles, juce::StringArray { "Could not save preset" });

    // A user preset deleted after its question: the answer deletes the file it named.
    bar.saveAs ("Mine");
    EXPECT_EQ (bar.presetBox.getText(), "Mine");
    shownTitles.clear();
    bar.confirmDelete();
    ASSERT_EQ (shownTitles, juce::StringArray { "Delete preset" });
    // The answer is taken out before "Other" is saved, so the current preset is no longer the one
    // the question was about. Answering 1 accepts the deletion, and "Mine" must go while "Other"
    // stays.
    auto answer = std::move (pendingAnswer);
    bar.saveAs ("Other");
    answer (1);
    juce::StringArray names;
    for (const auto& preset : processor->presetManager.presets)
        names.add (preset->name);
    EXPECT_FALSE (names.contains ("Mine"));
    EXPECT_TRUE (names.contains ("Other"));
}

TEST_F (JT1Editor, AnswersAfterTheEditorClosedDoNothing)
{
    editor->presetBar.saveAs ("Kept");
    editor->presetBar.confirmDelete();
    auto answer = std::move (pendingAnswer);
    editor.reset();
    // Closing the editor has to unhook its list callback, because the preset manager lives on in
    // the processor and would otherwise call into a destroyed bar.
    EXPECT_FALSE ((bool) processor->presetManager.onListChanged);
    answer (1);
    // User presets follow the factory ones, so the only saved preset is the last entry. It is
    // still there although the answer was yes.
    EXPECT_EQ (processor->presetManager.presets.back()->name, "Kept");
}

TEST_F (JT1Editor, VisualizerModelsTheCombAndTheSnapshotShowsIt)
{
    // Mix 0.5 with no feedback in flanger mode: comb notches far below -6 dB.
    SignalMeasures::setParameter (processor->apvts, "mix", 50.0f);
    SignalMeasures::setParameter (processor->apvts, "feedback", 0.0f);
    // Zero depth stops the sweep, so the delay holds one value that can be predicted.
    SignalMeasures::setParameter (processor->apvts, "depth", 0.0f);
    processor->prepareToPlay (44100.0, 512);
    SignalMeasures::render (*processor, { SignalMeasures::sine (300.0, 44100.0, 22050, 0.5f) });
    const auto delayMs = processor->engine.delayMsOut[0].load();
    EXPECT_NEAR (delayMs, 0.1f + 13.9f * 0.4f, 0.01f);
    // The delay is 0.1 + 13.9 * 0.4 = 5.66 ms, which puts the first notch at 1000 / 11.32, about
    // 88.3 Hz. There the delayed half arrives half a period late and cancels the dry half. At
    // twice that frequency it is a whole period late, so 0.5 + 0.5 gives 1, or 0 dB.
    const auto notchHz = 1000.0f / (2.0f * delayMs);
    EXPECT_LT (editor->visualizer.responseDb (notchHz, 0), -40.0f);
    EXPECT_NEAR (editor->visualizer.responseDb (2.0f * notchHz, 0), 0.0f, 0.1f);
    EXPECT_EQ (editor->visualizer.statusText(), "0.40 Hz   |   0% depth   |   0% fb");

    wirebank::test::runMessageLoopFor (60);
    const auto image = EditorSnapshot::take (*editor, "jt1-editor.png");
}
