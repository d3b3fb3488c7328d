/*
 * Checks the processor without rendering any sound: its cutoff text, its defaults, the bus layouts
 * it accepts, and how it saves and restores its state. State tests take a binary block from one
 * instance and feed it to another, then compare parameter values, the XML root or the whole block.
 * Input that is refused must leave the instance exactly as it was.
 */
#include <gtest/gtest.h>

#include "SW1AudioProcessor.h"
#include "Support/TemporaryHome.h"
#include "../Effects/SignalMeasures.h"

using SignalMeasures::setParameter;

namespace
{
    juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    // Makes a block that differs from a proper state in its root tag alone, so acceptance or
    // refusal can depend on nothing else. The XML is built from a copy of the tree, which leaves
    // the source unchanged.
    juce::MemoryBlock blobWithRoot (SW1AudioProcessor& source, const juce::String& root)
    {
        auto xml = source.apvts.copyState().createXml();
        xml->setTagName (root);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        return block;
    }

    float valueOf (SW1AudioProcessor& processor, const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }
}

class SW1Processor : public TemporaryHomeTest {};

TEST_F (SW1Processor, ShowsCutoffsAndDefaults)
{
    // Hz are shown with one decimal and kHz with two. The unit is chosen before rounding, so
    // 999.96 stays in Hz and becomes "1000.0 Hz", while 1000 turns into "1.00 kHz".
    const std::pair<float, const char*> texts[] { { 1200.0f, "1.20 kHz" }, { 440.0f, "440.0 Hz" }, { 20.0f, "20.0 Hz" },
                                                  { 999.96f, "1000.0 Hz" }, { 1000.0f, "1.00 kHz" } };
    for (const auto& [hertz, text] : texts)
        EXPECT_EQ (SW1AudioProcessor::formatCutoffText (hertz, 3), text);

    SW1AudioProcessor processor;
    EXPECT_EQ (processor.apvts.getParameter ("cutoff")->getLabel(), "Hz");
    // Choice parameters hold an index as a float: slope 1 is the second entry, 24 dB/oct.
    EXPECT_EQ (valueOf (processor, "slope"), 1.0f);
    EXPECT_EQ (valueOf (processor, "filterType"), 0.0f);
    EXPECT_EQ (valueOf (processor, "lfoShape"), 0.0f);
    EXPECT_EQ (processor.getParameters().size(), 13);

    // Before the first block the display shows its own start values.
    EXPECT_EQ (processor.currentCutoff.load(), 1000.0f);
    // The slope parameter is already 1 here. The published value still reads 0, because it does
    // not follow the parameters until a block has been processed.
    EXPECT_EQ (processor.currentSlope.load(), 0);
}

TEST_F (SW1Processor, AcceptsMatchingMonoOrStereoLayoutsOnly)
{
    SW1AudioProcessor processor;
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    // Each case has one input and one output bus. The channel sets must be equal, so the processor
    // is never asked to mix down or spread a signal.
    struct Case { juce::AudioChannelSet in, out; bool accepted; };
    const Case cases[] { { mono, mono, true }, { stereo, stereo, true }, { stereo, mono, false }, { mono, stereo, false } };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted);
    }
}

TEST_F (SW1Processor, StateSurvivesPrepareAndRestoresInAFreshInstance)
{
    SW1AudioProcessor source;
    setParameter (source.apvts, "cutoff", 3300.0f);
    setParameter (source.apvts, "lfoShape", 4.0f);
    const auto state = stateOf (source);
    // Preparing at another rate and block size must not touch the saved values. The blocks are
    // compared byte for byte.
    source.prepareToPlay (48000.0, 128);
    EXPECT_EQ (stateOf (source), state);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "SW1");
    EXPECT_EQ (xml->getNumChildElements(), 13);

    SW1AudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (valueOf (restored, "cutoff"), 3300.0f, 0.01f);
    EXPECT_EQ (valueOf (restored, "lfoShape"), 4.0f);
}

TEST_F (SW1Processor, TakesItsRootInAnyCaseAndRefusesOthers)
{
    SW1AudioProcessor source;
    setParameter (source.apvts, "drive", 9.0f);

    struct Case { const char* root; bool accepted; };
    // Drive is 0 in a new instance and 9 in the block, so the value tells whether the block was
    // taken. The root is matched without regard to case.
    for (const auto& c : { Case { "sw1", true }, Case { "SW1", true }, Case { "PARAMETERS", false }, Case { "QZ1State", false } })
    {
        SW1AudioProcessor restored;
        const auto blob = blobWithRoot (source, c.root);
        restored.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_NEAR (valueOf (restored, "drive"), c.accepted ? 9.0f : 0.0f, 0.01f) << c.root;
        // The tree keeps its own type, so the next save is a proper SW-1 state.
        const auto saved = stateOf (restored);
        EXPECT_EQ (juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize())->getTagName(), "SW1") << c.root;
    }

    SW1AudioProcessor untouched;
    const auto before = stateOf (untouched);
    // The header announces 0x40 = 64 bytes, but just eight characters follow, cut off inside a
    // tag. The size of 16 is given explicitly because the zero bytes would end a C string early.
    // The second call passes six bytes, less than the eight-byte header itself.
    const juce::MemoryBlock garbage ("VC2!\x40\x00\x00\x00<SW1><PA", 16);
    untouched.setStateInformation (garbage.getData(), (int) garbage.getSize());
    untouched.setStateInformation (garbage.getData(), 6);
    EXPECT_EQ (stateOf (untouched), before);
}
