/*
 * Opens the TK-1 editor on a processor in a temporary home and checks its layout, its audition
 * feed, its parameter feed and the hit preview. Shared drum-synth checks do much of the work,
 * while the preview test drives the timers by hand. In each test the processor is declared before
 * its editor, so the editor is destroyed first.
 */
#include <gtest/gtest.h>

#include "Plugins/DrumSynthTesting/DrumEditorChecks.h"
#include "Plugins/DrumSynthTesting/DrumRender.h"
#include "Support/TemporaryHome.h"
#include "TK1AudioProcessorEditor.h"

class TK1Editor : public TemporaryHomeTest {};

TEST_F (TK1Editor, LaysOutItsPanelsAndKnobsAndDrawsThem)
{
    TK1AudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> base (processor.createEditor());
    auto* editor = dynamic_cast<TK1AudioProcessorEditor*> (base.get());
    ASSERT_NE (editor, nullptr);

    DrumEditorChecks::expectLayout (*editor, { { 962, 14, 102, 34 }, { 236, 8, 708, 46 }, { 12, 72, 1056, 260 },
                                               { 12, 344, 454, 304 }, { 476, 344, 316, 304 }, { 802, 344, 266, 304 },
                                               { 71, 73, 60 }, { 28, 370, 63, 20 }, { 28, 390, 63, 240 } });
    EXPECT_EQ (editor->style.panelTitles[0], juce::String::fromUTF8 ("METAL  \xc2\xb7  BODY"));
    // The title counts characters, not bytes: 5 + 2 + 1 + 2 + 4 = 14, though the middle dot takes
    // two bytes in UTF-8.
    EXPECT_EQ (editor->style.panelTitles[0].length(), 14);

    editor->scope.notifyTriggered (0.8f);
    EXPECT_EQ (editor->scope.sparks.size(), 29u);   // 18 + 11 for velocity 0.8
    DrumEditorChecks::saveScreenshot (*editor, "TK-1-editor.png");
}

TEST_F (TK1Editor, AuditionPlaysOnceAndFlashesOnce)
{
    TK1AudioProcessor processor;
    DrumEditorChecks::expectAuditionFlashesOnce<TK1AudioProcessorEditor> (processor);
}

TEST_F (TK1Editor, FollowsParametersAndLeavesNoCallbacksBehind)
{
    TK1AudioProcessor processor;
    DrumEditorChecks::expectParameterFeedAndCallbacks<TK1AudioProcessorEditor> (processor, "decay", 400.0f);
}

TEST_F (TK1Editor, PreviewRendersTheCurrentSettings)
{
    TK1AudioProcessor processor;
    TK1AudioProcessorEditor editor (processor);
    auto& scope = editor.scope;

    // Default hit: the playhead travels 90 ms x 1.2; sparks fly and burn out.
    scope.timerCallback();
    EXPECT_NEAR (scope.displaySeconds, 0.108f, 1.0e-4f);
    EXPECT_GT (scope.peak, 0.05f);
    // 70560 samples are 1.6 s at 44.1 kHz, as long as the ceiling of the travel time below.
    EXPECT_EQ (scope.previewLeft.size(), 70560u);

    scope.notifyTriggered (1.0f);
    EXPECT_EQ (scope.sparks.size(), 32u);
    for (int tick = 0; tick < 70; ++tick)
        scope.timerCallback();
    EXPECT_TRUE (scope.sparks.empty());

    // Held open for long: the travel time reaches its 1.6 s ceiling.
    DrumRender::setParameter (processor, "hold", 1.0f);
    // The decay alone is past the ceiling, 1.5 s x 1.2 = 1.8 s, before hold stretches it.
    DrumRender::setParameter (processor, "decay", 1500.0f);
    // The editor ticks before the scope, so the scope's tick works from the settings just changed.
    editor.timerCallback();
    scope.timerCallback();
    EXPECT_FLOAT_EQ (scope.displaySeconds, 1.6f);

    // A narrow display paints without its waveform.
    scope.setSize (38, 100);
    EXPECT_LE (scope.getPlot().columns, 4);
    DrumEditorChecks::saveScreenshot (editor, "TK-1-editor-open.png");
}
