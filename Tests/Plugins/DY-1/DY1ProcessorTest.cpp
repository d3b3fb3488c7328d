/*
 * Drives a DY1AudioProcessor directly, without a plug-in host, to check its saved state, its
 * accepted bus layouts and its side-chain keying. The state tests go through two helpers: stateOf
 * takes the bytes a processor saves, and blobWithXml builds such bytes by hand, damaged ones
 * included. Both deal in one layout: the four characters VC2!, a little-endian 32-bit text length,
 * the XML text and a zero byte. The last test renders a sine at one level for the main input and
 * another for the side-chain, then compares the settled output level with the compressor's
 * arithmetic.
 */
#include <gtest/gtest.h>

#include "DY1AudioProcessor.h"
#include "Support/PluginParameters.h"
#include "Support/TemporaryHome.h"

namespace
{
    juce::MemoryBlock stateOf (DY1AudioProcessor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    // Nine bytes surround the text: 4 of tag, 4 of length, 1 of terminator. A negative
    // declaredLength writes the text's true UTF-8 size; any other value, 0 included, is written as
    // given, so a test can make the length field disagree with the data.
    juce::MemoryBlock blobWithXml (const juce::String& xmlText, int declaredLength = -1)
    {
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        out.writeInt (declaredLength >= 0 ? declaredLength : (int) xmlText.getNumBytesAsUTF8());
        out << xmlText;
        out.writeByte (0);
        return out.getMemoryBlock();
    }
}

class DY1Processor : public TemporaryHomeTest {};

TEST_F (DY1Processor, FreshStateHoldsTheDefaultsInTheBinaryXmlBlob)
{
    DY1AudioProcessor processor;
    const auto state = stateOf (processor);
    ASSERT_GT (state.getSize(), 9u);

    const auto* bytes = static_cast<const char*> (state.getData());
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), state.getSize() - 9);
    EXPECT_EQ (bytes[state.getSize() - 1], 0);

    const auto xmlText = juce::String::fromUTF8 (bytes + 8, (int) state.getSize() - 9);
    EXPECT_TRUE (xmlText.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS"));
    EXPECT_FALSE (xmlText.containsChar ('\n'));

    const auto xml = juce::parseXML (xmlText);
    ASSERT_NE (xml, nullptr);
    std::map<juce::String, double> values;
    for (auto* parameter : xml->getChildWithTagNameIterator ("PARAM"))
        values[parameter->getStringAttribute ("id")] = parameter->getDoubleAttribute ("value");

    // Map equality fails on a missing or an extra ID as well as on a wrong value, so a new
    // parameter needs an entry in this table.
    const std::map<juce::String, double> defaults {
        { "threshold", -18 }, { "ratio", 4 }, { "attack", 10 }, { "release", 120 }, { "knee", 6 }, { "makeup", 0 },
        { "mix", 100 }, { "detector", 0 }, { "stereoLink", 1 }, { "autoRelease", 0 }, { "extSc", 0 }, { "scHpf", 20 },
        { "scListen", 0 }, { "bypass", 0 } };
    EXPECT_EQ (values, defaults);
}

TEST_F (DY1Processor, StateRoundTripsAndAcceptsALowerCaseRoot)
{
    DY1AudioProcessor processor;
    wirebank::test::setPlain (processor, "threshold", -31.5f);
    wirebank::test::setPlain (processor, "detector", 1.0f);
    wirebank::test::setPlain (processor, "extSc", 1.0f);
    const auto state = stateOf (processor);

    DY1AudioProcessor fresh;
    fresh.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (stateOf (fresh), state);

    DY1AudioProcessor lowerCase;
    const auto text = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <parameters><PARAM id=\"ratio\" value=\"8\"/></parameters>");
    const auto blob = blobWithXml (text);
    lowerCase.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (wirebank::test::plainValue (lowerCase, "ratio"), 8.0f);
    EXPECT_TRUE (lowerCase.apvts.copyState().hasType ("PARAMETERS"));
}

TEST_F (DY1Processor, RefusesForeignOrDamagedStates)
{
    const auto declaration = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ");
    const auto foreign = blobWithXml (declaration + "<CG1State><PARAM id=\"ratio\" value=\"8\"/></CG1State>");
    const auto truncatedLength = blobWithXml (declaration + "<PARAMETERS><PARAM id=\"ratio\" value=\"8\"/></PARAMETERS>", 100000);
    const auto zeroLength = blobWithXml (declaration + "<PARAMETERS><PARAM id=\"ratio\" value=\"8\"/></PARAMETERS>", 0);
    // Seven characters plus the literal's own terminator make 8 bytes: a header with length 0 and
    // no text.
    const juce::MemoryBlock tooShort ("VC2!\0\0\0", 8);

    DY1AudioProcessor processor;
    // The first two blobs carry a readable ratio of 8, so a ratio still at the default 4 shows
    // they were refused.
    for (const auto* blob : { &foreign, &zeroLength, &tooShort })
    {
        processor.setStateInformation (blob->getData(), (int) blob->getSize());
        EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "ratio"), 4.0f);
    }

    // A length field larger than the data uses the bytes that are there.
    processor.setStateInformation (truncatedLength.getData(), (int) truncatedLength.getSize());
    EXPECT_FLOAT_EQ (wirebank::test::plainValue (processor, "ratio"), 8.0f);
}

TEST_F (DY1Processor, AcceptsMonoOrStereoMainBusesWithAnOptionalSidechain)
{
    DY1AudioProcessor processor;
    using Set = juce::AudioChannelSet;
    struct LayoutCase { Set input, sidechain, output; bool accepted; };
    // The rule behind the rows: main input and output have the same layout, mono or stereo, and
    // the side-chain is off, mono or stereo independently of them.
    const LayoutCase cases[] {
        { Set::stereo(), Set::disabled(), Set::stereo(), true },
        { Set::mono(), Set::disabled(), Set::mono(), true },
        { Set::mono(), Set::stereo(), Set::mono(), true },
        { Set::stereo(), Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::disabled(), Set::mono(), false },
        { Set::create5point1(), Set::disabled(), Set::create5point1(), false },
        { Set::stereo(), Set::create5point1(), Set::stereo(), false },
        { Set::disabled(), Set::disabled(), Set::stereo(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = { c.input, c.sidechain };
        layout.outputBuses = { c.output };
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " + " << c.sidechain.getDescription() << " -> " << c.output.getDescription();
    }
}

TEST_F (DY1Processor, SidechainBusKeysTheCompressorOnlyWhenEnabledAndAskedFor)
{
    // Main input at -30 dBFS (below the threshold), side-chain at -6 dBFS.
    const auto render = [] (bool sidechainEnabled, bool externalKey)
    {
        // A new processor each time, so no envelope or parameter is carried from one render to the
        // next.
        DY1AudioProcessor processor;
        auto layout = processor.getBusesLayout();
        layout.inputBuses.getReference (1) = sidechainEnabled ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
        EXPECT_TRUE (processor.setBusesLayout (layout));
        wirebank::test::setPlain (processor, "extSc", externalKey ? 1.0f : 0.0f);
        wirebank::test::setPlain (processor, "knee", 0.0f);
        wirebank::test::setPlain (processor, "attack", 0.1f);     // the envelope holds the sine's peaks
        wirebank::test::setPlain (processor, "release", 2000.0f);
        processor.prepareToPlay (44100.0, 512);

        // Four channels with the side-chain on, 0 and 1 being the main input, and two with it off.
        juce::AudioBuffer<float> buffer (processor.getTotalNumInputChannels(), 512);
        juce::MidiBuffer midi;
        float peak = 0.0f;
        for (int block = 0; block < 100; ++block)
        {
            for (int i = 0; i < 512; ++i)
            {
                const auto phase = std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (block * 512 + i) / 44100.0);
                for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                    buffer.setSample (channel, i, (float) phase * (channel < 2 ? 0.0316f : 0.5f));
            }
            processor.processBlock (buffer, midi);
            // Overwritten each time: only the last block's peak counts, after 100 * 512 samples or
            // about 1.16 s.
            peak = buffer.getMagnitude (0, 0, 512);
        }
        return std::make_pair (juce::Decibels::gainToDecibels (peak), processor.sidechainActive.load());
    };

    // The key is 12 dB over the threshold and 4:1 lets 3 dB of that through, so the gain falls by
    // 9 dB; applied to the main input at -30 dB this gives -39 dB.
    const auto [keyed, keyedActive] = render (true, true);
    EXPECT_TRUE (keyedActive);
    EXPECT_NEAR (keyed, -39.0f, 0.3f);   // -6 dB key: 9 dB of reduction at 4:1 over -18 dB

    // The active flag follows the bus, not the extSc parameter. The main input keys itself here,
    // and at -30 dB it lies below the threshold and passes unchanged.
    const auto [ownKey, ownKeyActive] = render (true, false);
    EXPECT_TRUE (ownKeyActive);
    EXPECT_NEAR (ownKey, -30.0f, 0.1f);

    // With the bus off, extSc alone has no effect: the main input is the key again.
    const auto [unplugged, unpluggedActive] = render (false, true);
    EXPECT_FALSE (unpluggedActive);
    EXPECT_NEAR (unplugged, -30.0f, 0.1f);
}
