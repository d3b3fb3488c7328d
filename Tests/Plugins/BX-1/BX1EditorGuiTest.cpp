/*
 * Checks the BX-1 editor's layout, audition flash, parameter feed and playhead. The first three
 * tests leave most of the work to the shared DrumEditorChecks. The last one calls the timer
 * callbacks by hand, the editor's before the scope's, so it counts ticks and does not depend on
 * real time.
 */
#include <gtest/gtest.h>

#include "BX1AudioProcessorEditor.h"
#include "Plugins/DrumSynthTesting/DrumEditorChecks.h"
#include "Plugins/DrumSynthTesting/DrumRender.h"
#include "Support/TemporaryHome.h"

class BX1Editor : public TemporaryHomeTest {};

TEST_F (BX1Editor, LaysOutItsPanelsAndKnobsAndDrawsThem)
{
    BX1AudioProcessor processor;
    // The caller owns what createEditor returns. Declared after the processor, the editor is
    // destroyed before it.
    std::unique_ptr<juce::AudioProcessorEditor> base (processor.createEditor());
    auto* editor = dynamic_cast<BX1AudioProcessorEditor*> (base.get());
    ASSERT_NE (editor, nullptr);

    DrumEditorChecks::expectLayout (*editor, { { 862, 14, 102, 34 }, { 216, 8, 628, 46 }, { 12, 72, 956, 260 },
                                               { 12, 344, 382, 264 }, { 404, 344, 258, 264 }, { 672, 344, 296, 264 },
                                               { 71, 78, 68 }, { 28, 370, 63, 20 }, { 28, 390, 63, 200 } });
    editor->scope.notifyTriggered (1.0f);
    DrumEditorChecks::saveScreenshot (*editor, "BX-1-editor.png");
}

TEST_F (BX1Editor, AuditionPlaysOnceAndFlashesOnce)
{
    BX1AudioProcessor processor;
    DrumEditorChecks::expectAuditionFlashesOnce<BX1AudioProcessorEditor> (processor);
}

TEST_F (BX1Editor, FollowsParametersAndLeavesNoCallbacksBehind)
{
    BX1AudioProcessor processor;
    DrumEditorChecks::expectParameterFeedAndCallbacks<BX1AudioProcessorEditor> (processor, "bodyDecay", 1200.0f);
}

// The playhead crosses in the decay's time x 1.2, held between 0.05 and 1.5 s.
TEST_F (BX1Editor, PlayheadCrossesInTheDecaysTime)
{
    struct Case { float decayMs; float displaySeconds; int ticksToCross; };
    // 2000 ms x 1.2 is 2.4 s, held to 1.5 s; 30 ms x 1.2 is 0.036 s, raised to 0.05 s. So each
    // case lands on one of the two limits.
    const Case cases[] { { 2000.0f, 1.5f, 68 }, { 30.0f, 0.05f, 3 } };

    BX1AudioProcessor processor;
    BX1AudioProcessorEditor editor (processor);
    for (const auto& testCase : cases)
    {
        DrumRender::setParameter (processor, "bodyDecay", testCase.decayMs);
        editor.timerCallback();
        editor.scope.timerCallback();
        EXPECT_FLOAT_EQ (editor.scope.displaySeconds, testCase.displaySeconds);

        editor.scope.notifyTriggered (1.0f);
        int ticks = 0;
        // The cap of 200 ticks, well above the 68 expected, ends the loop if the flash never goes
        // out.
        while (editor.scope.flashActive && ticks < 200)
        {
            editor.scope.timerCallback();
            ++ticks;
        }
        EXPECT_EQ (ticks, testCase.ticksToCross) << testCase.decayMs;
    }
}
