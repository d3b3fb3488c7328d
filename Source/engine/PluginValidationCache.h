#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Remembers which builds of which plug-ins passed a validation run in the
    scan worker: ~/.Wirebank/plugin_validation_ok holds one key per line, each
    ended by CR LF, lines only ever added. Message thread. */
namespace PluginValidationCache
{
    juce::File getFile();

    /** The plug-in's unique id in lower-case hexadecimal (its 32 bits read as
        unsigned, no leading zeros), ":", and the plug-in file's modification
        time in milliseconds since 1970. The time is the file's as it is now
        when the file exists, so a plug-in replaced or touched since its scan
        gets a new key; otherwise the time its description holds. */
    juce::String keyFor (const juce::PluginDescription& description);

    /** True when the cache file exists and one of its lines equals the key. */
    bool contains (const juce::String& key);

    /** Adds the key unless a line already equals it; the file and its folder
        are created when missing, and the file is rewritten through a
        temporary file. False when it could not be written. */
    bool add (const juce::String& key);
}
