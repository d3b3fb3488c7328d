#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace wirebank
{

/** Walks text from index from on and calls visit (index, character) for
    every character outside JSON strings (a backslash inside a string makes
    the next character ordinary); stops when visit returns false. Returns
    the index it stopped at, or -1 when it reached the end. */
int scanOutsideJsonStrings (const juce::String& text, int from, const std::function<bool (int, juce::juce_wchar)>& visit);

/** Whether the brackets of json (outside its strings) nest no deeper than
    maxDepth, so JUCE's recursive JSON reader cannot run out of stack on
    text that comes from outside. */
bool isShallowJson (const juce::String& json, int maxDepth);

/** JUCE's JSON reader gathers the digits before a number's point or exponent
    in an int64, and its double reader the exponent in an int, neither with a
    bound. Whether every number in json (outside its strings) has at most 18
    such digits and an exponent NumberText reads as safe, so that the reader
    cannot overflow on text that comes from outside. */
bool hasReadableNumbers (const juce::String& json);

} // namespace wirebank
