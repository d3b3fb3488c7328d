#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One entry of the script editor's completion catalogue: a member of the
    globals or of the scripting object `wirebank` with its one-line help. */
struct ApiMember
{
    enum Kind
    {
        object = -1,          // a namespace such as "transport"
        functionNoArgs = 0,
        functionWithArgs = 1  // the caret goes between the parentheses after insertion
    };

    juce::String name;        // what a typed prefix is matched against
    juce::String insertText;  // inserted and shown: the name, with "()" for functions
    juce::String help;        // signature and help, shown at the right of the row
    int kind = object;
};

/** The members offered at an object path ("" for the top level,
    "wirebank.transport", ...), in catalogue order; an unknown path (paths are
    compared exactly, case included) gives an empty list. Built once on first
    use, read-only afterwards; the reference stays valid for the program's life. */
const std::vector<ApiMember>& membersForPath (const juce::String& path);
