#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** Syntax colouring for the script editor: a light JavaScript scanner that
    splits the text into comments, keywords, operators, identifiers, numbers,
    strings, brackets and punctuation, plus the colour scheme for those types.
    It keeps no state, so any thread may use an instance; the code editor
    calls it on the message thread for every token it lays out. */
class JavaScriptCodeTokeniser : public juce::CodeTokeniser
{
public:
    enum TokenType
    {
        tokenType_error = 0,
        tokenType_comment,
        tokenType_keyword,
        tokenType_operator,
        tokenType_identifier,
        tokenType_integer,
        tokenType_float,
        tokenType_string,
        tokenType_bracket,
        tokenType_punctuation
    };

    JavaScriptCodeTokeniser() = default;
    ~JavaScriptCodeTokeniser() override = default;

    /** Skips white space, then reads one token and returns its type. At the end
        of the document it returns tokenType_error and consumes nothing. */
    int readNextToken (juce::CodeDocument::Iterator& source) override;

    /** The ten token types' names and colours, type N as entry N. */
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;

    /** Whether a null-terminated word of that many characters is a keyword (2 to 16 characters). */
    static bool isReservedKeyword (juce::CharPointer_UTF8 word, int length) noexcept;

    /** A letter or digit as a UTF-8 locale classifies it, whatever the process's locale. */
    static bool isLetterOrDigit (juce::juce_wchar c) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JavaScriptCodeTokeniser)
};
