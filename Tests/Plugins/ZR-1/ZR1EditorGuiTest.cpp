/*
 * Opens the ZR-1 editor without a host and checks its layout, its scope and how both follow the
 * processor. Shared checks in DrumEditorChecks do the general part, while the scope's animation is
 * tested by calling the timer callbacks by hand, so no test here has to wait for a timer of its
 * own.
 */
#include <gtest/gtest.h>

#include "Plugins/DrumSynthTesting/DrumEditorChecks.h"
#include "Plugins/DrumSynthTesting/DrumRender.h"
#include "Support/TemporaryHome.h"
#include "ZR1AudioProcessorEditor.h"

class ZR1Editor : public TemporaryHomeTest {};

TEST_F (ZR1Editor, LaysOutItsPanelsAndKnobsAndDrawsThem)
{
    ZR1AudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> base (processor.createEditor());
    auto* editor = dynamic_cast<ZR1AudioProcessorEditor*> (base.get());
    ASSERT_NE (editor, nullptr);

    DrumEditorChecks::expectLayout (*editor, { { 902, 14, 102, 34 }, { 226, 8, 658, 46 }, { 12, 72, 996, 260 },
                                               { 12, 344, 383, 284 }, { 405, 344, 383, 284 }, { 798, 344, 210, 284 },
                                               { 71, 71, 62 }, { 28, 370, 63, 20 }, { 28, 390, 63, 220 } });
    EXPECT_EQ (editor->style.panelTitles[1], juce::String::fromUTF8 ("SNARES  \xc2\xb7  WIRES"));

    // A velocity of 0.05 is raised to a flash of 0.1, while the wire glow starts at full whatever
    // the velocity here. One timer step then takes 0.07 off it.
    editor->scope.notifyTriggered (0.05f);
    EXPECT_FLOAT_EQ (editor->scope.flashVelocity, 0.1f);
    EXPECT_FLOAT_EQ (editor->scope.wireGlow, 1.0f);
    editor->scope.timerCallback();
    EXPECT_NEAR (editor->scope.wireGlow, 0.93f, 1.0e-6f);
    DrumEditorChecks::saveScreenshot (*editor, "ZR-1-editor.png");
}

TEST_F (ZR1Editor, AuditionPlaysOnceAndFlashesOnce)
{
    ZR1AudioProcessor processor;
    DrumEditorChecks::expectAuditionFlashesOnce<ZR1AudioProcessorEditor> (processor);
}

TEST_F (ZR1Editor, FollowsParametersAndLeavesNoCallbacksBehind)
{
    ZR1AudioProcessor processor;
    DrumEditorChecks::expectParameterFeedAndCallbacks<ZR1AudioProcessorEditor> (processor, "noiseDecay", 600.0f);
}

TEST_F (ZR1Editor, PreviewFollowsTheLongerDecay)
{
    ZR1AudioProcessor processor;
    ZR1AudioProcessorEditor editor (processor);
    editor.scope.timerCallback();
    EXPECT_NEAR (editor.scope.displaySeconds, 0.264f, 1.0e-4f);   // the 220 ms tail x 1.2

    DrumRender::setParameter (processor, "noiseDecay", 900.0f);
    DrumRender::setParameter (processor, "bodyDecay", 600.0f);
    // The editor's callback runs before the scope's, so that the scope draws with the new decays.
    // The longer one counts: 900 ms x 1.2 = 1.08 s.
    editor.timerCallback();
    editor.scope.timerCallback();
    EXPECT_FLOAT_EQ (editor.scope.displaySeconds, 1.08f);
    EXPECT_GT (editor.scope.peak, 0.1f);
}
