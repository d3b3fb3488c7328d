#pragma once

#include <juce_core/juce_core.h>

#include <map>

/** Clip reference ids of the project's audio file table (id -> absolute
    path). An id names one file for the whole project: a second file that
    would take an id already naming another path gets the first free
    "<id> (n)", n = 2, 3, ..., so each region reopens with its own audio.
    Message thread. */
class ClipReferences
{
public:
    /** Enters path under wanted, or under the first free bracketed variant,
        and returns the id used. An id that already names this very path is
        reused. An empty path is entered under wanted as it stands. */
    static juce::String claim (std::map<juce::String, juce::String>& table, const juce::String& wanted,
                               const juce::String& path);

    /** The id claim would use, without entering anything. */
    static juce::String idFor (const std::map<juce::String, juce::String>& table, const juce::String& wanted,
                               const juce::String& path);

    ClipReferences() = delete;
};
