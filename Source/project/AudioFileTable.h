#pragma once

#include <juce_core/juce_core.h>

#include <map>

/** The rule by which audio files enter the project's table of clip reference
    ids (id to full path): a file keeps the id it already has; a new file gets
    its name without extension, or, when another file holds that name, the
    name with the first free bracketed number ("kick (2)", "kick (3)" ...), so
    that a reopened project plays each region's own file. Message thread. */
class AudioFileTable
{
public:
    using Table = std::map<juce::String, juce::String>;

    /** The id that file has or would get in table; changes nothing. */
    static juce::String idFor (const Table& table, const juce::File& file);

    /** Enters file under idFor (an entry already there stays) and returns the id. */
    static juce::String add (Table& table, const juce::File& file);
};
