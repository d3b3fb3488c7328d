/*
 * Cuts script text into typed tokens for the editor to colour. readNextToken skips white space,
 * looks at the next character and hands over to readNumber, readQuoted, readBlockComment or
 * readWord, while operators and brackets are read on the spot. They all advance the caller's
 * iterator and keep no scanning state between calls. Except at a zero character, which the
 * iterator gives at the end of the text, a call consumes at least one character, so a caller
 * looping over tokens keeps moving.
 */
#include "scripting/JavaScriptCodeTokeniser.h"

#include <clocale>
#include <cstring>
#include <cwctype>
#include <locale.h>

namespace
{
    using Iterator = juce::CodeDocument::Iterator;

    // Classified as in a UTF-8 locale whatever the process's locale is, so
    // letters beyond ASCII are letters (the "C" locale knows ASCII only).
    locale_t classificationLocale() noexcept
    {
        // Made once and kept for the life of the process. It is only passed to the _l functions,
        // so the process's own locale is not changed. newlocale returns a null locale on failure,
        // which the callers check for.
        static const locale_t utf8 = newlocale (LC_CTYPE_MASK, "C.UTF-8", locale_t {});
        return utf8;
    }

    // Falls back to the process's locale when the UTF-8 one could not be made; letters beyond
    // ASCII then count only if that locale knows them.
    bool isLetter (juce::juce_wchar c) noexcept
    {
        const auto locale = classificationLocale();
        return (locale != locale_t {} ? iswalpha_l ((wint_t) c, locale) : std::iswalpha ((wint_t) c)) != 0;
    }

    bool isLetterOrDigit (juce::juce_wchar c) noexcept
    {
        const auto locale = classificationLocale();
        return (locale != locale_t {} ? iswalnum_l ((wint_t) c, locale) : std::iswalnum ((wint_t) c)) != 0;
    }

    bool isDigit (juce::juce_wchar c) noexcept          { return c >= '0' && c <= '9'; }
    bool isOctalDigit (juce::juce_wchar c) noexcept     { return c >= '0' && c <= '7'; }
    bool isWordCharacter (juce::juce_wchar c) noexcept  { return isLetterOrDigit (c) || c == '_' || c == '@'; }

    bool isHexDigit (juce::juce_wchar c) noexcept
    {
        return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    bool skipIf (Iterator& source, juce::juce_wchar wanted) noexcept
    {
        if (source.peekNextChar() != wanted)
            return false;

        source.skip();
        return true;
    }

    // Stops in front of the first character refused. The end of the text reads as 0, which the
    // three digit tests all refuse, so the loop ends there too.
    int skipDigits (Iterator& source, bool (*accepts) (juce::juce_wchar) noexcept) noexcept
    {
        int count = 0;

        while (accepts (source.peekNextChar()))
        {
            source.skip();
            ++count;
        }

        return count;
    }

    /** The optional integer suffix, then nothing word-like may follow. */
    bool endsAnInteger (Iterator& source) noexcept
    {
        const auto c = source.peekNextChar();

        if (c == 'l' || c == 'L' || c == 'u' || c == 'U')
            source.skip();

        // Refuses a number that runs into a letter or digit: in "018" readOctal stops before the 8
        // and is refused here, and readDecimal then takes all three digits.
        return ! isLetterOrDigit (source.peekNextChar());
    }

    // Accepts a number only if a point, an exponent or an f suffix marks it as floating point;
    // "12" is refused and left to the integer readers.
    bool readFloat (Iterator& source) noexcept
    {
        auto digits = skipDigits (source, isDigit);
        bool hasPoint = false, hasExponent = false, hasSuffix = false;

        if (skipIf (source, '.'))
        {
            hasPoint = true;
            digits += skipDigits (source, isDigit);
        }

        // Digits on either side of the point count, so "5." and ".5" pass and a lone "." does not.
        if (digits == 0)
            return false;

        const auto e = source.peekNextChar();

        if (e == 'e' || e == 'E')
        {
            source.skip();

            if (! skipIf (source, '+'))
                skipIf (source, '-');

            if (skipDigits (source, isDigit) == 0)
                return false;

            hasExponent = true;
        }

        const auto f = source.peekNextChar();

        if (f == 'f' || f == 'F')
        {
            source.skip();
            hasSuffix = true;
        }

        return hasPoint || hasExponent || hasSuffix;
    }

    bool readHex (Iterator& source) noexcept
    {
        if (! skipIf (source, '0'))
            return false;

        if (! skipIf (source, 'x') && ! skipIf (source, 'X'))
            return false;

        return skipDigits (source, isHexDigit) > 0 && endsAnInteger (source);
    }

    bool readOctal (Iterator& source) noexcept
    {
        return skipIf (source, '0') && skipDigits (source, isOctalDigit) > 0 && endsAnInteger (source);
    }

    bool readDecimal (Iterator& source) noexcept
    {
        return skipDigits (source, isDigit) > 0 && endsAnInteger (source);
    }

    // Takes the first form that fits. readFloat has to come before the octal and decimal readers:
    // a point may follow an integer, so "1.5" would otherwise end as the integer 1 with ".5" left
    // over.
    int readNumber (Iterator& source) noexcept
    {
        using Tokeniser = JavaScriptCodeTokeniser;

        struct Form { bool (*read) (Iterator&) noexcept; int type; };
        static constexpr Form forms[] = { { readFloat, Tokeniser::tokenType_float },
                                          { readHex, Tokeniser::tokenType_integer },
                                          { readOctal, Tokeniser::tokenType_integer },
                                          { readDecimal, Tokeniser::tokenType_integer } };

        for (auto& form : forms)
        {
            // Each attempt moves a copy, so a form that fails halfway leaves the caller's iterator
            // where it was.
            auto attempt = source;

            if (form.read (attempt))
            {
                source = attempt;
                return form.type;
            }
        }

        // No form fits, so one character is consumed and the rest is read afresh: the dot in "a.b"
        // becomes punctuation, and "12px" gives an error for 1, an error for 2 and the identifier
        // px.
        return source.nextChar() == '.' ? Tokeniser::tokenType_punctuation : Tokeniser::tokenType_error;
    }

    void readQuoted (Iterator& source, juce::juce_wchar closing) noexcept
    {
        source.skip();

        while (! source.isEOF())
        {
            const auto c = source.nextChar();

            if (c == closing)
                return;

            // The character after a backslash is passed over unseen, so an escaped closing quote
            // does not end the string.
            if (c == '\\')
                source.skip();
        }
    }

    // Called with the opening slash and star already consumed. The flag starts false, so a slash
    // straight after that star does not close the comment.
    void readBlockComment (Iterator& source) noexcept
    {
        bool lastWasStar = false;

        while (! source.isEOF())
        {
            const auto c = source.nextChar();

            if (lastWasStar && c == '/')
                return;

            lastWasStar = (c == '*');
        }
    }

    int readWord (Iterator& source) noexcept
    {
        // Only the first 20 characters are copied, at up to 4 bytes each in UTF-8, plus the final
        // null: 81 bytes. length still counts the whole word, so isReservedKeyword turns a longer
        // one away by its length and never compares the cut copy.
        constexpr int maxCopied = 20;
        char buffer[maxCopied * 4 + 1];
        juce::CharPointer_UTF8 writer (buffer);
        int length = 0;

        while (isWordCharacter (source.peekNextChar()))
        {
            const auto c = source.nextChar();

            if (length < maxCopied)
                writer.write (c);

            ++length;
        }

        writer.writeNull();

        return JavaScriptCodeTokeniser::isReservedKeyword (juce::CharPointer_UTF8 (buffer), length)
                   ? JavaScriptCodeTokeniser::tokenType_keyword
                   : JavaScriptCodeTokeniser::tokenType_identifier;
    }

    // Keywords by length, 2 to 16 characters.
    const char* const* keywordsOfLength (int length) noexcept
    {
        // The nullptr at the end of each list stops the loop in isReservedKeyword. A word must
        // stand in the list of its exact length or it is never found. Built-in objects such as
        // Math and console are listed too and so count as keywords.
        static const char* const two[] = { "do", "if", "in", "of", nullptr };
        static const char* const three[] = { "for", "let", "new", "try", "var", nullptr };
        static const char* const four[] = { "case", "else", "enum", "null", "this", "true", "void", "with", "byte",
                                            "char", "goto", "long", "Math", "JSON", "Date", nullptr };
        static const char* const five[] = { "async", "await", "break", "catch", "class", "const", "false", "final",
                                            "float", "short", "super", "throw", "while", "yield", "Array", "Error", nullptr };
        static const char* const six[] = { "delete", "double", "export", "import", "native", "public", "return", "static",
                                           "switch", "throws", "typeof", "Number", "String", "Object", "RegExp", "Symbol", nullptr };
        static const char* const seven[] = { "boolean", "default", "extends", "finally", "package", "private", "console",
                                             "Boolean", "Promise", nullptr };
        static const char* const eight[] = { "abstract", "continue", "debugger", "function", "volatile", nullptr };
        static const char* const nine[] = { "arguments", "interface", "protected", "transient", "undefined", nullptr };
        static const char* const ten[] = { "implements", "instanceof", nullptr };
        static const char* const twelve[] = { "synchronized", nullptr };
        static const char* const none[] = { nullptr };

        switch (length)
        {
            case 2:  return two;
            case 3:  return three;
            case 4:  return four;
            case 5:  return five;
            case 6:  return six;
            case 7:  return seven;
            case 8:  return eight;
            case 9:  return nine;
            case 10: return ten;
            case 12: return twelve;
            default: return none;
        }
    }
}

bool JavaScriptCodeTokeniser::isReservedKeyword (juce::CharPointer_UTF8 word, int length) noexcept
{
    if (length < 2 || length > 16)
        return false;

    for (auto* const* keyword = keywordsOfLength (length); *keyword != nullptr; ++keyword)
        if (std::strcmp (word.getAddress(), *keyword) == 0)
            return true;

    return false;
}

int JavaScriptCodeTokeniser::readNextToken (juce::CodeDocument::Iterator& source)
{
    source.skipWhitespace();
    const auto c = source.peekNextChar();

    if (c == 0)
        return tokenType_error;

    if (isDigit (c) || c == '.')
        return readNumber (source);

    switch (c)
    {
        case ',': case ';': case ':':
            source.skip();
            return tokenType_punctuation;

        case '(': case ')': case '[': case ']': case '{': case '}':
            source.skip();
            return tokenType_bracket;

        case '"': case '\'': case '`':
            readQuoted (source, c);
            return tokenType_string;

        case '+': case '-':
            source.skip();

            if (! skipIf (source, c))
                skipIf (source, '=');

            return tokenType_operator;

        case '*': case '%': case '=': case '!':
            source.skip();

            if (skipIf (source, '='))
                skipIf (source, '=');

            return tokenType_operator;

        case '<': case '>': case '&': case '|': case '^':
            source.skip();
            // Both parts are optional: "<", "<<", "<=" and "<<=" are one token each, while ">>>"
            // gives two operators, ">>" and ">".
            skipIf (source, c);
            skipIf (source, '=');
            return tokenType_operator;

        case '?': case '~':
            source.skip();
            return tokenType_operator;

        case '/':
            source.skip();

            if (skipIf (source, '/'))
            {
                source.skipToEndOfLine();
                return tokenType_comment;
            }

            if (skipIf (source, '*'))
            {
                readBlockComment (source);
                return tokenType_comment;
            }

            skipIf (source, '=');
            return tokenType_operator;

        default:
            break;
    }

    // Each of these is also a word character, so readWord consumes at least one.
    if (isLetter (c) || c == '_' || c == '@')
        return readWord (source);

    source.skip();
    return tokenType_error;
}

juce::CodeEditorComponent::ColourScheme JavaScriptCodeTokeniser::getDefaultColourScheme()
{
    struct Type { const char* name; juce::uint32 colour; };

    // The order is that of TokenType: the editor uses a token's type as the index into the scheme,
    // and set appends each new name. A type added to the enum needs its entry at the same place
    // here.
    static const Type types[] = {
        { "Error", 0xffcc0000 },      { "Comment", 0xff77aa77 },   { "Keyword", 0xff64b5f6 },
        { "Operator", 0xffe0e0e0 },   { "Identifier", 0xffffffff }, { "Integer", 0xffffb74d },
        { "Float", 0xffffb74d },      { "String", 0xffce93d8 },    { "Bracket", 0xffffffff },
        { "Punctuation", 0xffe0e0e0 },
    };

    juce::CodeEditorComponent::ColourScheme scheme;

    for (auto& type : types)
        scheme.set (type.name, juce::Colour (type.colour));

    return scheme;
}

bool JavaScriptCodeTokeniser::isLetterOrDigit (juce::juce_wchar c) noexcept
{
    // The leading :: picks the function at file scope; without it the call would find this member
    // and recurse without end.
    return ::isLetterOrDigit (c);
}
