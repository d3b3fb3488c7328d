#include <gtest/gtest.h>

#include "FiniteValues.h"
#include "KitTestProcessor.h"
#include "Plugins/Kit/HostileFiles.h"
#include "PluginState.h"
#include "PresetFiles.h"
#include "SafeXml.h"
#include "Support/TemporaryHome.h"
#include "Support/SanitizerBuild.h"

#include <chrono>
#include <cstring>

TEST (KitSafeXml, RefusesDocumentsNestedPastTheLimitAndReadsTheRest)
{
    struct DepthCase { juce::String text; bool readable; };
    const DepthCase cases[] {
        { HostileFiles::deepDocument (100000), false },
        { HostileFiles::deepDocument (SafeXml::maxDepth + 1), false },
        { HostileFiles::deepDocument (SafeXml::maxDepth), true },
        // What the parser skips must not count as depth, nor hide it.
        { "<a><!-- <b><c><d> --><![CDATA[<e><f>]]><?pi <g>?><b x=\"<h>\" y='<i>'/></a>", true },
        { "<?xml version=\"1.0\"?><!DOCTYPE a [<!ELEMENT a ANY>]><a><b/><b></b></a>", true },
        { "<a x=\"" + juce::String::repeatedString ("<b>", 1000) + "\"/>", true },
        { HostileFiles::deepDocument (SafeXml::maxDepth + 1).replace ("<a>", "<a x='>'>"), false },
    };

    for (const auto& c : cases)
    {
        const auto parsed = SafeXml::parse (c.text);
        EXPECT_EQ (parsed.xml != nullptr, c.readable) << c.text.substring (0, 80);
        if (! c.readable)
            EXPECT_TRUE (parsed.error.contains ("nested")) << parsed.error;
    }
}

// Each of these once reached JUCE's reader and ended or froze the host:
// entities that expand themselves, nesting hidden from the depth check where
// JUCE reads a tag, a reference or a doctype to another end than the check
// did, or text after a processing instruction, which JUCE reads without end.
TEST (KitSafeXml, RefusesWhatJucesReaderWouldReadDifferentlyFromTheCheck)
{
    const auto deep = juce::String::repeatedString ("<a>", 100000);
    const juce::String cases[] {
        "<!DOCTYPE r [<!ENTITY x \"&ax;\">]><r>&x;</r>",
        "<r><a x=1 \"" + deep + "\"></r>",
        "<r><a $=\"" + deep + "\"></r>",
        "<r><a\"" + deep + "\"></r>",
        "<r>&foo <b y=\";" + deep + "\"/></r>",
        "<r><b y=\"&#x\" z=\"" + deep + "\"/></r>",
        "<!DOCTYPE r [ >" + deep + " ]><r/>",
        "<r><?p?>x</r>",
        "<r><x><!y" + deep + "</x></r>",
        "<r><!y <?p?>x</r>",
        "<r>x<?p?> <!-- c --> &amp;</r>",
    };

    for (const auto& text : cases)
    {
        const auto parsed = SafeXml::parse (text);
        EXPECT_EQ (parsed.xml, nullptr) << text.substring (0, 60);
        EXPECT_TRUE (parsed.error.isNotEmpty()) << text.substring (0, 60);
    }

    // A lead byte whose sequence the text cuts off: JUCE's reader steps past the end of the text.
    for (const char* bytes : { "<r>x\xff", "<r a=\"\xf4\x8f\"/>", "<r>\xe2\x82</r>" })
    {
        juce::MemoryOutputStream block;
        block.writeInt (0x21324356);
        block.writeInt ((int) std::strlen (bytes));
        block.write (bytes, std::strlen (bytes));
        block.writeByte (0);
        const auto parsed = SafeXml::parseBinary (block.getData(), (int) block.getDataSize());
        EXPECT_EQ (parsed.xml, nullptr) << bytes;
        EXPECT_TRUE (parsed.error.contains ("UTF-8")) << parsed.error;
    }

    const auto readable = SafeXml::parse (juce::CharPointer_UTF8 ("<r n=\"&amp;&#x41;&#66;\xc3\xa9\"><b>&lt;\xc3\xa9&gt;</b></r>"));
    ASSERT_NE (readable.xml, nullptr) << readable.error;
    EXPECT_EQ (readable.xml->getStringAttribute ("n"), juce::String (juce::CharPointer_UTF8 ("&AB\xc3\xa9")));
    EXPECT_EQ (readable.xml->getChildByName ("b")->getAllSubText(), juce::String (juce::CharPointer_UTF8 ("<\xc3\xa9>")));
}

TEST (KitSafeXml, ReadsHostStateBlocksAndRefusesDeepOnes)
{
    const auto shallow = HostileFiles::stateBlock ("<STATE a=\"1\"/>");
    const auto parsed = SafeXml::parseBinary (shallow.getData(), (int) shallow.getSize());
    ASSERT_NE (parsed.xml, nullptr) << parsed.error;
    EXPECT_EQ (parsed.xml->getTagName(), "STATE");

    const auto deep = HostileFiles::stateBlock (HostileFiles::deepDocument (100000, "STATE"));
    EXPECT_EQ (SafeXml::parseBinary (deep.getData(), (int) deep.getSize()).xml, nullptr);

    for (const juce::MemoryBlock& junk : { juce::MemoryBlock ("VC2!junk", 8), juce::MemoryBlock ("junk", 4), juce::MemoryBlock() })
        EXPECT_EQ (SafeXml::parseBinary (junk.getData(), (int) junk.getSize()).xml, nullptr);
}

class KitSafeXmlFiles : public TemporaryHomeTest {};

TEST_F (KitSafeXmlFiles, ReadsOnlyRegularFilesOfASaneSize)
{
    const auto good = home().getChildFile ("good.xml");
    ASSERT_TRUE (good.replaceWithText ("<PRESET gain=\"1\"/>"));
    const auto fifo = home().getChildFile ("fifo.xml");
    ASSERT_TRUE (HostileFiles::makeFifo (fifo));
    const auto large = home().getChildFile ("large.xml");
    ASSERT_TRUE (HostileFiles::makeLargeFile (large, 100 * 1024 * 1024));
    const auto linkToZero = home().getChildFile ("zero.xml");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (linkToZero, true));

    EXPECT_NE (SafeXml::parseFile (good).xml, nullptr);

    // A reader stuck on the FIFO is let go after the bound, and the test fails on it.
    const HostileFiles::FifoReleaser releaser ({ fifo }, std::chrono::seconds (20 * wirebank::test::timeScale));
    const auto started = std::chrono::steady_clock::now();
    for (const auto& file : { fifo, large, linkToZero, home().getChildFile ("missing.xml"), home() })
    {
        const auto parsed = SafeXml::parseFile (file);
        EXPECT_EQ (parsed.xml, nullptr) << file.getFileName();
        EXPECT_TRUE (parsed.error.isNotEmpty()) << file.getFileName();
    }
    EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count(), 20.0) << "seconds to refuse them";
}

// Found by fuzzing: JUCE's number reader gathers an exponent in an int
// without a bound, and a state's values are read through it.
TEST (KitSafeXml, RefusesANumberWhoseExponentJucesReaderCannotHold)
{
    struct NumberCase { const char* text; bool readable; };
    const NumberCase cases[] {
        { "<S v=\"10e0006000000000\"/>", false },
        { "<S><P v=\"1\" w=\" -2.5E+99999999999\"/></S>", false },
        { "<S>1e-12345678901</S>", false },
        { "<S v=\"1e308\" w=\"1e123456789\" x=\"2e0000000000000001\" y=\"e12345678901\" z=\"x1e12345678901\"/>", true },
    };

    for (const auto& c : cases)
    {
        const auto parsed = SafeXml::parse (c.text);
        EXPECT_EQ (parsed.xml != nullptr, c.readable) << c.text;
        if (! c.readable)
            EXPECT_TRUE (parsed.error.contains ("exponent")) << parsed.error;
    }

    // A value within a list is read on its own; it stands for what it says.
    EXPECT_EQ (FiniteValues::limited (juce::var ("10e0006000000000"), 0.0f, 1.0f, 0.5f), 0.5f);
    EXPECT_EQ (FiniteValues::limitedInt (juce::var ("-10e0006000000000"), 0, 9, 4), 4);
}

TEST (KitPluginState, LimitsEveryParameterValueToItsRangeAndNonFiniteOnesToTheDefault)
{
    KitTestProcessor processor ("KITSTATE");

    // gain -24..12 (default 0), cutoff 20..20000 (default 1000), steps 1..16 (default 8), mode 0..1 (default 0).
    struct ValueCase { const char* stored; float gain, cutoff, steps, mode; };
    const ValueCase cases[] {
        { "nan", 0.0f, 1000.0f, 8.0f, 0.0f },        { "inf", 0.0f, 1000.0f, 8.0f, 0.0f },
        { "-inf", 0.0f, 1000.0f, 8.0f, 0.0f },       { "1e308", 12.0f, 20000.0f, 16.0f, 1.0f },
        { "-1e308", -24.0f, 20.0f, 1.0f, 0.0f },     { "65536", 12.0f, 20000.0f, 16.0f, 1.0f },
        { "3", 3.0f, 20.0f, 3.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        // Both forms a stored tree takes: id/value children and one attribute per parameter.
        juce::String text ("<KITSTATE>");
        for (const auto* id : { "gain", "cutoff", "steps", "mode" })
            text << "<PARAM id=\"" << id << "\" value=\"" << c.stored << "\"/>";
        text << "<PRESET gain=\"" << c.stored << "\" cutoff=\"" << c.stored << "\" other=\"" << c.stored << "\"/></KITSTATE>";
        const auto block = HostileFiles::stateBlock (text);

        const auto tree = PluginState::readBlock (block.getData(), (int) block.getSize(), processor);
        ASSERT_TRUE (tree.isValid()) << c.stored;
        const float expected[] { c.gain, c.cutoff, c.steps, c.mode };
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ ((float) tree.getChild (i)["value"], expected[i]) << c.stored << " " << tree.getChild (i)["id"].toString();
        const auto preset = tree.getChildWithName ("PRESET");
        EXPECT_FLOAT_EQ ((float) preset["gain"], c.gain) << c.stored;
        EXPECT_FLOAT_EQ ((float) preset["cutoff"], c.cutoff) << c.stored;
        EXPECT_EQ (preset["other"].toString(), c.stored) << "only parameters are limited";

        // The limited tree brings the parameters to the same values.
        processor.apvts.replaceState (tree);
        EXPECT_FLOAT_EQ (processor.value ("gain"), c.gain) << c.stored;
        EXPECT_TRUE (std::isfinite (processor.value ("cutoff"))) << c.stored;
    }
}
