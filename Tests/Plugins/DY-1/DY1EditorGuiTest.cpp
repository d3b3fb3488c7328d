/*
 * Exercises the DY-1 editor together with a real processor, without opening a window. Tests set
 * parameters or click buttons, run audio blocks where the display depends on them, then call the
 * editor's timer callback or pump the message loop before reading its components. The preset
 * counts need a home folder that holds no saved presets at the start.
 */
#include <gtest/gtest.h>

#include "DY1AudioProcessor.h"
#include "Support/PluginParameters.h"
#include "DY1AudioProcessorEditor.h"
#include "Support/MessageLoop.h"
#include "Support/TestArtifacts.h"
#include "Support/TemporaryHome.h"


namespace
{
    void runOneBlock (DY1AudioProcessor& processor)
    {
        // Sized anew on each call, so once the side-chain bus is enabled the block carries its
        // channels too.
        juce::AudioBuffer<float> buffer (processor.getTotalNumInputChannels(), 256);
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (channel, i, 0.9f * std::sin ((float) i * 0.2f));
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }
}

class DY1Editor : public TemporaryHomeTest {};

TEST_F (DY1Editor, ShowsGainReductionAndDrawsItsKnobs)
{
    DY1AudioProcessor processor;
    processor.prepareToPlay (44100.0, 256);
    wirebank::test::setPlain (processor, "threshold", -40.0f);
    // Twenty blocks, about 116 ms, give the envelope and the meter time to rise.
    for (int block = 0; block < 20; ++block)
        runOneBlock (processor);

    // The processor is declared first so that it outlives the editor, which is destroyed before
    // it.
    std::unique_ptr<juce::AudioProcessorEditor> base (processor.createEditor());
    auto* editor = dynamic_cast<DY1AudioProcessorEditor*> (base.get());
    ASSERT_NE (editor, nullptr);

    // Called by hand because no message loop runs in this test to fire the timer.
    editor->timerCallback();
    EXPECT_GT (editor->grMeter.gainReductionDb, 10.0f);

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

    ASSERT_TRUE (getTestArtifactsFolder().createDirectory().wasOk());
    const auto file = getTestArtifactsFolder().getChildFile ("DY-1-editor.png");
    // A JUCE FileOutputStream appends to an existing file, so a picture from an earlier run has to
    // go first.
    file.deleteFile();
    {
        // The inner scope closes the stream, so the data is flushed before the file's size is
        // read.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
    EXPECT_GT (file.getSize(), 10000);

    // The film-strip knob is drawn in the threshold slider's square.
    const auto knobCentre = editor->thresholdSlider.getBounds().getCentre().translated (0, -9);
    EXPECT_GT (image.getPixelAt (knobCentre.x, knobCentre.y).getBrightness(), 0.08f);
}

TEST_F (DY1Editor, StartsOnInitAndStepsThroughTheList)
{
    DY1AudioProcessor processor;
    DY1AudioProcessorEditor editor (processor);

    EXPECT_EQ (editor.presetBox.getText(), "Init");
    EXPECT_FALSE (editor.deleteButton.isEnabled());

    // Stepping back from the first entry wraps round to the last.
    editor.prevButton.triggerClick();
    // triggerClick only posts a message; the button acts once the loop runs.
    wirebank::test::runMessageLoopFor (50);
    EXPECT_EQ (editor.presetBox.getText(), "De-Esser");
    // The parameter shows that the preset was really loaded and not just named in the box.
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("scHpf")->load(), 500.0f);

    editor.nextButton.triggerClick();
    wirebank::test::runMessageLoopFor (50);
    EXPECT_EQ (editor.presetBox.getText(), "Init");

    // Saved while Init is loaded, so Mine holds Init's values and becomes the eleventh entry.
    editor.saveAs ("Mine");
    EXPECT_EQ (editor.presetBox.getText(), "Mine");
    EXPECT_TRUE (editor.deleteButton.isEnabled());
    EXPECT_EQ (editor.presetBox.getNumItems(), 11);

    editor.deleteCurrentPreset();
    EXPECT_EQ (editor.presetBox.getNumItems(), 10);
    EXPECT_EQ (editor.presetBox.getText(), "De-Esser");   // the new last entry, not loaded
    // Still the 20 Hz that came with Init; loading De-Esser would have made it 500.
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("scHpf")->load(), 20.0f);
}

TEST_F (DY1Editor, SidechainStatusFollowsTheSwitchAndTheBus)
{
    DY1AudioProcessor processor;
    DY1AudioProcessorEditor editor (processor);
    processor.prepareToPlay (44100.0, 256);

    editor.timerCallback();
    EXPECT_EQ (editor.scStatusLabel.getText(), "Internal sidechain");

    wirebank::test::setPlain (processor, "extSc", 1.0f);
    // A block runs before the timer callback, so the processor has met the new switch or bus
    // before the status is read.
    runOneBlock (processor);
    editor.timerCallback();
    EXPECT_EQ (editor.scStatusLabel.getText(), "Ext: not connected");
    EXPECT_EQ (editor.scStatusLabel.findColour (juce::Label::textColourId), juce::Colour (0xffff7a3d));

    auto layout = processor.getBusesLayout();
    // Input bus 0 is the main one and bus 1 the side-chain; giving it a stereo set enables it.
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (processor.setBusesLayout (layout));
    runOneBlock (processor);
    editor.timerCallback();
    EXPECT_EQ (editor.scStatusLabel.getText(), "Ext: connected");
    // The button follows the parameter, which was set through the processor and not by a click.
    EXPECT_TRUE (editor.extInputButton.getToggleState());
}
