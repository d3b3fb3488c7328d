/*
 * Exercises the QZ-1 editor against a live processor: its layout, the two-way link between
 * controls and parameters, the scope's traces and texts, and what is left after the editor closes.
 * Scope tests feed a sine through processBlock and then call update by hand, one call being one
 * tick, so the motion of the traces can be checked in exact steps. Changes made on the processor's
 * side are read from the controls only after the message loop has run for a moment.
 */
#include <gtest/gtest.h>

#include "QZ1AudioProcessor.h"
#include "QZ1AudioProcessorEditor.h"
#include "Support/MessageLoop.h"
#include "Support/TemporaryHome.h"
#include "../Effects/EditorSnapshot.h"
#include "../Effects/SignalMeasures.h"

namespace
{
    // The phase follows the running sample index, so the sine continues across the blocks of one
    // call, while a second call starts again at zero.
    void feedSine (QZ1AudioProcessor& processor, int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int block = 0; block < blocks; ++block)
        {
            // processBlock works in place, so the input has to be written anew for each block.
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (channel, i, 0.8f * (float) std::sin (0.03 * (block * 512 + i)));
            processor.processBlock (buffer, midi);
        }
    }
}

class QZ1Editor : public TemporaryHomeTest
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<QZ1AudioProcessor>();
        processor->prepareToPlay (44100.0, 512);
        // The caller owns the raw pointer createEditor returns. An editor of another type makes
        // the cast null, which the assertion below catches.
        editor.reset (dynamic_cast<QZ1AudioProcessorEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
    }

    void TearDown() override
    {
        // JUCE requires an editor to be deleted before its processor, which it still refers to
        // while closing.
        editor.reset();
        processor.reset();
    }

    std::unique_ptr<QZ1AudioProcessor> processor;
    std::unique_ptr<QZ1AudioProcessorEditor> editor;
};

TEST_F (QZ1Editor, IsLaidOutAsDesigned)
{

    EXPECT_EQ (editor->getBypassButton().getBounds(), juce::Rectangle<int> (762, 14, 102, 34));
    EXPECT_EQ (editor->getPresetBar().getBounds(), juce::Rectangle<int> (206, 8, 538, 46));
    EXPECT_EQ (editor->getScope().getBounds(), juce::Rectangle<int> (12, 76, 856, 270));

    const char* captions[] { "DRIVE", "BITS", "RATE", "DITHER", "TONE", "MIX", "OUTPUT" };
    // Columns lie 118 pixels apart, 110 for the knob and 8 for the gap. Both arrays hold seven
    // entries in knob order, so a larger knobCount would read past their ends.
    const int knobX[] { 28, 146, 264, 382, 500, 618, 736 };
    for (int i = 0; i < QZ1AudioProcessorEditor::knobCount; ++i)
    {
        EXPECT_EQ (editor->getKnobLabel (i).getText(), captions[i]);
        EXPECT_EQ (editor->getKnobLabel (i).getBounds(), juce::Rectangle<int> (knobX[i], 374, 110, 22)) << captions[i];
        EXPECT_EQ (editor->getKnob (i).getBounds(), juce::Rectangle<int> (knobX[i], 396, 110, 138)) << captions[i];
    }
}

TEST_F (QZ1Editor, ControlsFollowTheParametersBothWays)
{
    // A preset load moves the knobs; a host's bypass moves the switch.
    processor->presetManager.loadPreset ("8-Bit Hero");
    SignalMeasures::setParameter (processor->apvts, "bypass", 1.0f);
    // Gives the message thread time to carry the new values to the controls.
    wirebank::test::runMessageLoopFor (80);
    EXPECT_NEAR (editor->getKnob (1).getValue(), 6.0, 0.01);
    EXPECT_NEAR (editor->getKnob (2).getValue(), 8000.0, 0.5);
    EXPECT_TRUE (editor->getBypassButton().getToggleState());
    EXPECT_EQ (editor->getPresetBar().presetCombo.getText(), "8-Bit Hero");

    // A knob shows the parameter's own text, returns to the default on double-click, and sets the parameter.
    auto& rate = editor->getKnob (2);
    EXPECT_EQ (rate.getTextFromValue (rate.getValue()), "8.00 kHz");
    EXPECT_TRUE (rate.isDoubleClickReturnEnabled());
    EXPECT_NEAR (rate.getDoubleClickReturnValue(), 50000.0, 0.5);
    // The synchronous notification reaches the listeners before setValue returns, so the parameter
    // can be read at once, without the message loop.
    editor->getKnob (0).setValue (-6.0, juce::sendNotificationSync);
    EXPECT_NEAR (processor->apvts.getRawParameterValue ("drive")->load(), -6.0f, 0.01f);
}

TEST_F (QZ1Editor, ScopeFollowsTheSignalAndReadsOut)
{
    struct ReadoutCase { float bits, rate; const char* text; };
    // The unit is chosen before rounding: 999.6 is below 1000 and stays in Hz although it prints
    // as 1000, while 1000.0 turns to kHz.
    const ReadoutCase readouts[] { { 8.0f, 11025.0f, "8.00 bit  /  11.02 kHz" }, { 16.0f, 44100.0f, "16.00 bit  /  44.10 kHz" },
                                   { 3.0f, 999.6f, "3.00 bit  /  1000 Hz" }, { 3.0f, 1000.0f, "3.00 bit  /  1.00 kHz" },
                                   { 4.5f, 440.0f, "4.50 bit  /  440 Hz" } };
    for (const auto& c : readouts)
        EXPECT_EQ (CrushScope::readoutText (c.bits, c.rate), c.text);

    // The count is 2 to the power of the bits, rounded: 2^8.4 is about 337.8 and gives 338. At 8.5
    // bits and at 16 there are no lines.
    const std::pair<float, int> levelLines[] { { 1.0f, 2 }, { 3.0f, 8 }, { 8.4f, 338 }, { 8.5f, 0 }, { 16.0f, 0 } };
    for (const auto& [bits, lines] : levelLines)
        EXPECT_EQ (CrushScope::levelLineCount (bits), lines) << bits;

    // Silence: the traces stay at zero. A sine: they move toward it, 35 % a tick.
    auto& scope = editor->getScope();
    scope.update();
    EXPECT_EQ (*std::max_element (scope.getInputTrace().begin(), scope.getInputTrace().end()), 0.0f);
    feedSine (*processor, 8);
    scope.update();
    const auto firstPeak = *std::max_element (scope.getInputTrace().begin(), scope.getInputTrace().end());
    EXPECT_NEAR (firstPeak, 0.35f * 0.8f, 0.02f);
    // After 21 ticks in all, 0.65^21 of the distance is left, about 0.0001, so the trace has
    // settled at the sine's peak.
    for (int tick = 0; tick < 20; ++tick)
        scope.update();
    EXPECT_NEAR (*std::max_element (scope.getInputTrace().begin(), scope.getInputTrace().end()), 0.8f, 0.02f);
    EXPECT_GT (*std::max_element (scope.getOutputTrace().begin(), scope.getOutputTrace().end()), 0.5f);
    // Triggered on a rising zero crossing of the input.
    EXPECT_NEAR (scope.getInputTrace()[0], 0.0f, 0.03f);
    // A later point above the first rules out a trigger on a falling crossing.
    EXPECT_GT (scope.getInputTrace()[3], scope.getInputTrace()[0]);
}

TEST_F (QZ1Editor, SnapshotShowsTheCrushedSignal)
{
    processor->presetManager.loadPreset ("Destroyed");
    feedSine (*processor, 30);
    // Twelve ticks leave 0.65^12, about 0.6 %, of the way to the signal, so the snapshot shows a
    // nearly settled trace.
    for (int tick = 0; tick < 12; ++tick)
        editor->getScope().update();

    const auto image = EditorSnapshot::take (*editor, "qz1-editor.png");

    // The bright output trace crosses the middle of the scope somewhere.
    bool traceLit = false;
    // Column 440 is the middle of the scope, which spans x from 12 to 868, and the rows scanned
    // lie within its 76 to 346. One bright pixel is enough.
    for (int y = 90; y < 330 && ! traceLit; ++y)
        traceLit = image.getPixelAt (440, y).getBrightness() > 0.7f;
    EXPECT_TRUE (traceLit);
}

TEST_F (QZ1Editor, ClosingAndReopeningLeavesNoCallbackBehind)
{
    editor.reset();
    // A callback left set would call into the destroyed editor at the next preset change.
    EXPECT_FALSE ((bool) processor->presetManager.onCurrentPresetChanged);
    EXPECT_FALSE ((bool) processor->presetManager.onPresetListChanged);

    // A restore from another thread after the editor closed reaches nobody.
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    // Joining at once keeps state alive for as long as the thread uses it. Whatever the restore
    // posts to the message thread is then handled by the loop below, while no editor exists.
    std::thread ([&] { processor->setStateInformation (state.getData(), (int) state.getSize()); }).join();
    wirebank::test::runMessageLoopFor (30);

    editor.reset (dynamic_cast<QZ1AudioProcessorEditor*> (processor->createEditor()));
    // The new editor has to fetch the current name by itself, as it was not there to be told of
    // the restore.
    EXPECT_EQ (editor->getPresetBar().presetCombo.getText(), "Init");
}
