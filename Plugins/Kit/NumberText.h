#pragma once

#include <juce_core/juce_core.h>

#include <limits>

/** Numbers read from text that comes from outside (a file, a state, a
    request, a text field). JUCE's double reader gathers an exponent in an
    int without a bound, so text such as "1e0006000000000" overflows it: such
    text is recognised here before JUCE reads it, and read as the value it
    stands for. The application and the plug-ins share it. Any thread,
    allocation-free. */
namespace NumberText
{
    /** An exponent of more significant digits than this may overflow the
        reader's int; any exponent past 308 already reads as 0 or infinity. */
    constexpr int maxExponentDigits = 9;

    /** The number text starts with, as JUCE's double reader walks it. */
    struct Leading
    {
        bool negative = false;
        bool hasDigits = false;
        bool mantissaIsZero = true;
        bool negativeExponent = false;
        int exponentDigits = 0;   ///< significant digits of the exponent

        bool exponentOverflows() const noexcept { return hasDigits && exponentDigits > maxExponentDigits; }
    };

    template <typename CharPointer>
    Leading leadingNumberOf (CharPointer p) noexcept
    {
        Leading number;
        p = p.findEndOfWhitespace();

        if (*p == '-' || *p == '+')
            number.negative = (p.getAndAdvance() == '-');

        for (bool point = false;; ++p)
        {
            if (p.isDigit())
            {
                number.hasDigits = true;
                number.mantissaIsZero = number.mantissaIsZero && *p == '0';
            }
            else if (*p == '.' && ! point)
            {
                point = true;
            }
            else
            {
                break;
            }
        }

        if (! number.hasDigits || (*p != 'e' && *p != 'E'))
            return number;

        ++p;

        if (*p == '-' || *p == '+')
            number.negativeExponent = (p.getAndAdvance() == '-');

        while (*p == '0')
            ++p;

        for (; p.isDigit(); ++p)
            ++number.exponentDigits;

        return number;
    }

    /** Whether JUCE's double reader would overflow on the number text starts with. */
    inline bool exponentOverflows (const juce::String& text) noexcept
    {
        return leadingNumberOf (text.getCharPointer()).exponentOverflows();
    }

    /** As String::getDoubleValue, but a number whose exponent is too long to
        read is what it stands for: infinity, or zero for a negative exponent
        or a zero mantissa. */
    inline double toDouble (const juce::String& text) noexcept
    {
        const auto number = leadingNumberOf (text.getCharPointer());

        if (! number.exponentOverflows())
            return text.getDoubleValue();

        const auto magnitude = number.negativeExponent || number.mantissaIsZero ? 0.0 : std::numeric_limits<double>::infinity();
        return number.negative ? -magnitude : magnitude;
    }

    inline float toFloat (const juce::String& text) noexcept
    {
        return (float) toDouble (text);
    }

    /** As (double) value, with text read by toDouble. */
    inline double toDouble (const juce::var& value)
    {
        return value.isString() ? toDouble (value.toString()) : (double) value;
    }

    /** Whether an attribute or a text anywhere in the document starts with a
        number JUCE's reader would overflow on. A document read into a
        ValueTree is read as numbers through var's conversions, which use
        JUCE's reader; the readers refuse such a document whole. */
    inline bool holdsOverflowingNumber (const juce::XmlElement& element)
    {
        if (element.isTextElement())
            return exponentOverflows (element.getText());

        for (int i = 0; i < element.getNumAttributes(); ++i)
            if (exponentOverflows (element.getAttributeValue (i)))
                return true;

        for (const auto* child : element.getChildIterator())
            if (holdsOverflowingNumber (*child))
                return true;

        return false;
    }
}
