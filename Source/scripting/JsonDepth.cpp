/*
 * Vets JSON text before a parser sees it, for nesting and for numbers too large to read. One
 * scanner tracks string and escape state and hands each character outside strings to a visitor;
 * both checks are such visitors that return false to stop it, so a result below zero means the
 * text passed.
 */
#include "scripting/JsonDepth.h"

#include "NumberText.h"

namespace wirebank
{

int scanOutsideJsonStrings (const juce::String& text, int from, const std::function<bool (int, juce::juce_wchar)>& visit)
{
    bool inString = false, escaped = false;
    int index = juce::jmax (0, from);

    for (auto p = text.getCharPointer() + index; ! p.isEmpty(); ++p, ++index)
    {
        const auto c = *p;

        if (inString)
        {
            if (escaped)            escaped = false;
            else if (c == '\\')     escaped = true;
            else if (c == '"')      inString = false;
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (! visit (index, c))
        {
            return index;
        }
    }

    return -1;
}

bool isShallowJson (const juce::String& json, int maxDepth)
{
    int depth = 0;

    return scanOutsideJsonStrings (json, 0, [&depth, maxDepth] (int, juce::juce_wchar c)
    {
        // With maxDepth 2, "[[[" stops at the third bracket, when depth reaches 3; "[][][]" never
        // gets past 1.
        if (c == '{' || c == '[')
            return ++depth <= maxDepth;

        if (c == '}' || c == ']')
            --depth;

        return true;
    }) < 0;
}

bool hasReadableNumbers (const juce::String& json)
{
    // An int64 holds every number of 18 digits.
    constexpr int maxIntegerDigits = 18;
    auto position = json.getCharPointer();
    int positionIndex = 0;
    bool inNumber = false, pastDigits = false;
    int digits = 0;

    return scanOutsideJsonStrings (json, 0, [&] (int index, juce::juce_wchar c)
    {
        const auto isDigit = c >= '0' && c <= '9';

        if (! inNumber && (c == '-' || isDigit))
        {
            // Moves on only by the distance from the last number's start, so the text is not
            // walked again from the beginning for every number.
            position += index - positionIndex;
            positionIndex = index;

            inNumber = true;
            pastDigits = false;
            digits = isDigit ? 1 : 0;
            return ! NumberText::leadingNumberOf (isDigit ? position : position + 1).exponentOverflows();
        }

        // The 19th digit before a point or exponent ends the scan; later digits are not counted.
        if (inNumber && isDigit)
            return pastDigits || ++digits <= maxIntegerDigits;

        // Keeps "1.5e-3" one number, so its inner minus does not start another.
        if (inNumber && (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
            pastDigits = true;
        else
            inNumber = false;

        return true;
    }) < 0;
}

} // namespace wirebank
