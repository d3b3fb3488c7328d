/*
 * Checks the JavaScript tokeniser by feeding it whole texts and comparing the tokens it cuts out.
 * A helper loads each text into a code document, reads token after token until only whitespace is
 * left, and writes each one as its type number and its exact characters, so one string comparison
 * covers types, boundaries and order. Further tests look at the end of the text, the keyword
 * lookup with its length limits, and the colour scheme whose entries must stand in the order of
 * the type numbers.
 */
#include "scripting/JavaScriptCodeTokeniser.h"

#include <gtest/gtest.h>

namespace
{
    using T = JavaScriptCodeTokeniser;

    /** Every token of the text as "type:text", joined by blanks. */
    std::string tokenise (const juce::String& text)
    {
        juce::CodeDocument document;
        document.replaceAllContent (text);
        juce::CodeDocument::Iterator source (document);
        JavaScriptCodeTokeniser tokeniser;
        std::string result;

        // The bound ends the loop after 1000 rounds, so a tokeniser that stops advancing makes a
        // comparison fail instead of hanging the test run.
        for (int guard = 0; guard < 1000; ++guard)
        {
            // A copy looks ahead to where the next token begins, while source itself stays in
            // front of the blanks. The tokeniser therefore has to skip leading whitespace on its
            // own, and trailing whitespace ends the loop without yielding a token.
            juce::CodeDocument::Iterator afterSpace (source);
            afterSpace.skipWhitespace();

            if (afterSpace.isEOF())
                break;

            // The call moves source past the token, so the end position below is right only when
            // it is read after this line.
            const auto type = tokeniser.readNextToken (source);
            const auto token = document.getTextBetween (juce::CodeDocument::Position (document, afterSpace.getPosition()),
                                                        juce::CodeDocument::Position (document, source.getPosition()));
            result += (result.empty() ? "" : " ") + std::to_string (type) + ":" + token.toStdString();
        }

        return result;
    }

    std::string token (int type, const std::string& text) { return std::to_string (type) + ":" + text; }
}

TEST (JavaScriptCodeTokeniser, SplitsTextIntoTypedTokens)
{
    struct Case { const char* text; std::string tokens; };

    // The expectations are built from the enumerators rather than from literal numbers, so
    // renumbering the types does not break this table.
    const auto E = T::tokenType_error, C = T::tokenType_comment, K = T::tokenType_keyword, O = T::tokenType_operator,
               I = T::tokenType_identifier, N = T::tokenType_integer, F = T::tokenType_float, S = T::tokenType_string,
               B = T::tokenType_bracket, P = T::tokenType_punctuation;

    // A malformed number costs one character at a time: "123abc" gives the errors 1, 2 and 3 and
    // then the identifier abc. Operators take the longest form the tokeniser knows, so ">>>"
    // splits into ">>" and ">". An unclosed string or block comment runs to the end of the text,
    // and a slash is an operator even where JavaScript would start a regular expression.
    const Case cases[] = {
        { "a === b", token (I, "a") + " " + token (O, "===") + " " + token (I, "b") },
        { "x !== y", token (I, "x") + " " + token (O, "!==") + " " + token (I, "y") },
        { "i++ + -1", token (I, "i") + " " + token (O, "++") + " " + token (O, "+") + " " + token (O, "-") + " " + token (N, "1") },
        { "0x1F 0755 09 5L 7", token (N, "0x1F") + " " + token (N, "0755") + " " + token (N, "09") + " " + token (N, "5L") + " " + token (N, "7") },
        { "1.5 .5 1e-3 2f 1. 3.0F", token (F, "1.5") + " " + token (F, ".5") + " " + token (F, "1e-3") + " " + token (F, "2f")
                                        + " " + token (F, "1.") + " " + token (F, "3.0F") },
        { "1e", token (E, "1") + " " + token (I, "e") },
        { "0x", token (E, "0") + " " + token (I, "x") },
        { "123abc", token (E, "1") + " " + token (E, "2") + " " + token (E, "3") + " " + token (I, "abc") },
        { ". a.b", token (P, ".") + " " + token (I, "a") + " " + token (P, ".") + " " + token (I, "b") },
        { "1.5.3", token (F, "1.5") + " " + token (F, ".3") },
        { "console Math undefined typeof synchronized", token (K, "console") + " " + token (K, "Math") + " " + token (K, "undefined")
                                                            + " " + token (K, "typeof") + " " + token (K, "synchronized") },
        { "Typeof log x", token (I, "Typeof") + " " + token (I, "log") + " " + token (I, "x") },
        { "@name $el #", token (I, "@name") + " " + token (E, "$") + " " + token (I, "el") + " " + token (E, "#") },
        { "'it\\'s' \"a\"", token (S, "'it\\'s'") + " " + token (S, "\"a\"") },
        { "`a ${b} c` x", token (S, "`a ${b} c`") + " " + token (I, "x") },
        { "'open\nstill", token (S, "'open\nstill") },
        { "/* open\n*/ x /*/ y", token (C, "/* open\n*/") + " " + token (I, "x") + " " + token (C, "/*/ y") },
        { "// note\nx", token (C, "// note\n") + " " + token (I, "x") },
        { "a /= b / c", token (I, "a") + " " + token (O, "/=") + " " + token (I, "b") + " " + token (O, "/") + " " + token (I, "c") },
        { "/ab+c/g", token (O, "/") + " " + token (I, "ab") + " " + token (O, "+") + " " + token (I, "c") + " " + token (O, "/") + " " + token (I, "g") },
        { ">>> => ** <<= && ||", token (O, ">>") + " " + token (O, ">") + " " + token (O, "=") + " " + token (O, ">") + " "
                                     + token (O, "*") + " " + token (O, "*") + " " + token (O, "<<=") + " " + token (O, "&&") + " " + token (O, "||") },
        { "f(a[0]){};:,?~", token (I, "f") + " " + token (B, "(") + " " + token (I, "a") + " " + token (B, "[") + " " + token (N, "0")
                                + " " + token (B, "]") + " " + token (B, ")") + " " + token (B, "{") + " " + token (B, "}") + " "
                                + token (P, ";") + " " + token (P, ":") + " " + token (P, ",") + " " + token (O, "?") + " " + token (O, "~") },
        { "größe", token (I, "größe") },
    };

    // The texts are decoded as UTF-8 because the last case holds letters outside ASCII, which must
    // stay inside one identifier.
    for (auto& c : cases)
        EXPECT_EQ (tokenise (juce::String::fromUTF8 (c.text)), c.tokens) << c.text;
}

TEST (JavaScriptCodeTokeniser, StopsAtTheEndWithoutMoving)
{
    juce::CodeDocument document;
    document.replaceAllContent ("  ");
    juce::CodeDocument::Iterator source (document);
    // The blanks are skipped first, so the iterator already stands at the end and any later
    // movement comes from the tokeniser alone.
    source.skipWhitespace();
    const auto position = source.getPosition();

    JavaScriptCodeTokeniser tokeniser;
    EXPECT_EQ (tokeniser.readNextToken (source), T::tokenType_error);
    EXPECT_EQ (source.getPosition(), position);
}

TEST (JavaScriptCodeTokeniser, KnowsKeywordsOnlyFromTwoToSixteenCharacters)
{
    EXPECT_TRUE (T::isReservedKeyword (juce::CharPointer_UTF8 ("do"), 2));
    EXPECT_TRUE (T::isReservedKeyword (juce::CharPointer_UTF8 ("instanceof"), 10));
    EXPECT_FALSE (T::isReservedKeyword (juce::CharPointer_UTF8 ("d"), 1));
    // The length is handed over separately from the text; 1 and 17 lie just outside the accepted
    // range of 2 to 16.
    EXPECT_FALSE (T::isReservedKeyword (juce::CharPointer_UTF8 ("function"), 17));
    // Matching is case-sensitive, so a capital first letter turns the word into an ordinary
    // identifier.
    EXPECT_FALSE (T::isReservedKeyword (juce::CharPointer_UTF8 ("Function"), 8));
}

TEST (JavaScriptCodeTokeniser, ColourSchemeHasTheTenTypesInOrder)
{
    JavaScriptCodeTokeniser tokeniser;
    const auto scheme = tokeniser.getDefaultColourScheme();

    // A code editor uses the token type as an index into this list, so an entry that changes
    // places would colour the wrong kind of token.
    const std::pair<const char*, juce::uint32> expected[] = {
        { "Error", 0xffcc0000 }, { "Comment", 0xff77aa77 }, { "Keyword", 0xff64b5f6 }, { "Operator", 0xffe0e0e0 },
        { "Identifier", 0xffffffff }, { "Integer", 0xffffb74d }, { "Float", 0xffffb74d }, { "String", 0xffce93d8 },
        { "Bracket", 0xffffffff }, { "Punctuation", 0xffe0e0e0 },
    };

    // A fatal check, because the loop below reads ten entries by index and must not run on a
    // shorter list.
    ASSERT_EQ (scheme.types.size(), 10);

    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (scheme.types[i].name, expected[i].first);
        EXPECT_EQ (scheme.types[i].colour.getARGB(), expected[i].second) << expected[i].first;
    }
}
