#include "scripting/JsonDepth.h"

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
        if (c == '{' || c == '[')
            return ++depth <= maxDepth;

        if (c == '}' || c == ']')
            --depth;

        return true;
    }) < 0;
}

} // namespace wirebank
