/*
 * Pins which texts the well-formedness check accepts, what it says when it refuses, and that
 * readXml runs into the refusal before JUCE's own reader can get stuck on the text. Small
 * documents go through one table; nesting depth, doctypes, references in attributes and text after
 * processing instructions have tests of their own. The check is stricter than plain XML in places:
 * a doctype with an internal subset and text after an instruction inside an element are refused.
 */
#include "project/XmlWellFormedness.h"

#include <gtest/gtest.h>

#include <limits>

TEST (XmlWellFormedness, AcceptsDocumentsAndRefusesDamagedOnes)
{
    struct Case { const char* description; const char* text; bool wellFormed; };

    // In the non-ASCII row the literal is split before the letter e, because a hex escape takes in
    // every hex digit that follows it and would swallow that letter.
    const Case cases[] = {
        { "self-closing root", "<A/>", true },
        { "declaration, comment and nested content", "<?xml version=\"1.0\"?>\n<!-- c --><A x=\"1\" y='2'><B>t &amp; &#38; &#x26;</B><![CDATA[<raw>]]></A>\n", true },
        { "byte-order mark and doctype", "\xef\xbb\xbf<!DOCTYPE A><A></A>", true },
        { "blanks inside end tag", "<A><B></B ></A>", true },
        { "comment after the root", "<A/><!-- end -->\n", true },
        { "non-ASCII text and attribute", "<A n=\"Gr\xc3\xbc\xc3\x9f""e\">\xe2\x80\x94</A>", true },
        { "empty text", "", false },
        { "only a declaration", "<?xml version=\"1.0\"?>", false },
        { "cut off inside the root tag", "<WirebankSettings stretchBlockPercent=\"0.2\"", false },
        { "cut off inside a value", "<A x=\"0.2", false },
        { "root never closed", "<A><B/>", false },
        { "mismatched end tag", "<A><B></A></B>", false },
        { "end tag of another case", "<A></a>", false },
        { "two roots", "<A/><B/>", false },
        { "text after the root", "<A/>x", false },
        { "unquoted attribute", "<A x=1/>", false },
        { "attribute without value", "<A x/>", false },
        { "attribute given twice", "<A x=\"1\" x=\"2\"/>", false },
        { "attributes run together", "<A x=\"1\"y=\"2\"/>", false },
        { "'<' inside a value", "<A x=\"<\"/>", false },
        { "bare ampersand", "<A>a & b</A>", false },
        { "unterminated comment", "<A><!-- </A>", false },
        { "doctype with internal subset", "<!DOCTYPE A [<!ENTITY e \"x\">]><A>&e;</A>", false },
        { "doctype holding a tag", "<!DOCTYPE A <B>><A/>", false },
        { "instruction inside an element before a tag", "<A><?p x?> <!-- c --><B/><?q?></A>", true },
        { "text after an instruction inside an element", "<A><?p?>x</A>", false },
        { "text after an instruction and a comment", "<A>x<?p?> <!-- c --> y</A>", false },
        { "reference after an instruction", "<A><?p?>&amp;</A>", false },
        { "stray slash in tag", "<A / x=\"1\">", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (wirebank::checkWellFormedXml (juce::String::fromUTF8 (c.text)).wasOk(), c.wellFormed) << c.description;
}

TEST (XmlWellFormedness, DeepNestingIsCheckedWithoutRecursion)
{
    // The second argument is set to the largest int so that its limit does not refuse the text
    // first. A checker that called itself for each of the 200000 levels could run out of stack
    // here.
    const auto open = juce::String::repeatedString ("<a>", 200000);
    constexpr auto unlimited = std::numeric_limits<int>::max();
    EXPECT_FALSE (wirebank::checkWellFormedXml (open, unlimited).wasOk());
    // The same depth passes once the end tags are there, so the refusal above comes from the
    // unclosed elements and not from the nesting.
    EXPECT_TRUE (wirebank::checkWellFormedXml (open + juce::String::repeatedString ("</a>", 200000), unlimited).wasOk());
}

TEST (XmlWellFormedness, TheReasonNamesTheFault)
{
    const auto result = wirebank::checkWellFormedXml ("<A><B></A>");
    ASSERT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("</A> closes <B>")) << result.getErrorMessage();
}

// JUCE's reader ends a doctype at the '>' that balances every '<' after it,
// so a doctype holding "<>" swallows the root's start and the comment below
// into its internal subset; an entity declared there that names itself sends
// JUCE's expansion round without end.
TEST (XmlWellFormedness, EntitiesSmuggledIntoADoctypeAreRefusedBeforeJuceReadsThem)
{
    // Counting from 1 after the doctype keyword in the first text: "<>" and "<r>" bring the count
    // back to 1, the comment and the entity raise it to 3, their two ends lower it to 1, and the
    // lone '>' makes it 0. JUCE would then take <a> as the root.
    const char* const documents[] = {
        "<!DOCTYPE r <><r><!-- [ <!ENTITY x \"&abx;\"> ] --> > <a>&x;</a></r>",
        "<!DOCTYPE r <><r><![CDATA[ [ <!ENTITY x \"&abcx;\"> ] ]]> > <a>&x;</a></r>",
    };

    for (const auto* text : documents)
    {
        const auto read = wirebank::readXml (juce::String::fromUTF8 (text));
        EXPECT_TRUE (read.result.failed()) << text;
        // A refused text gives no element at all, so callers can test either the result or the
        // pointer.
        EXPECT_EQ (read.xml, nullptr) << text;
    }
}

// JUCE copies an attribute's whole value for every few bytes a reference adds,
// so a value of a million references would hold the reader for a minute.
TEST (XmlWellFormedness, RefusesAnAttributeOfEndlessReferencesButTakesLongEscapedText)
{
    const auto attribute = [] (const juce::String& value) { return "<A v=\"" + value + "\"/>"; };

    const auto endless = wirebank::checkWellFormedXml (attribute (juce::String::repeatedString ("&amp;", 1000000)));
    ASSERT_TRUE (endless.failed());
    EXPECT_TRUE (endless.getErrorMessage().contains ("too many references")) << endless.getErrorMessage();

    // Each unit is 35 letters and one reference, 40 characters as written and 36 once read. Ten
    // thousand such references must pass, while the million above must not.
    const auto scriptLine = juce::String::repeatedString ("x", 35) + "&#10;";
    const auto longScript = attribute (juce::String::repeatedString (scriptLine, 10000));
    const auto read = wirebank::readXml (longScript);
    // Has to stop the test on failure, since xml is dereferenced on the next line.
    ASSERT_TRUE (read.result.wasOk()) << read.result.getErrorMessage();
    EXPECT_EQ (read.xml->getStringAttribute ("v").length(), 36 * 10000);
}

// JUCE's reader goes round without end on text that follows a processing
// instruction inside an element.
TEST (XmlWellFormedness, TextAfterAnInstructionIsRefusedBeforeJuceReadsIt)
{
    // The line break and blanks after the instruction are allowed, as the table above shows for a
    // following tag; it is the word after them that causes the refusal.
    const auto read = wirebank::readXml ("<Project><?autoTrackArming?>\n  text</Project>");
    ASSERT_TRUE (read.result.failed());
    EXPECT_TRUE (read.result.getErrorMessage().contains ("processing instruction")) << read.result.getErrorMessage();
}
