#pragma once

#include <juce_core/juce_core.h>

/** The assistant's key file, "claude_api_key.txt" in ~/.Wirebank: the key
    alone, UTF-8 without byte-order mark or line feed. The file is readable
    and writable by its owner only from its first byte: it is written as a
    new 0600 file beside the old one and renamed over it. The key is never
    logged; failures name the file, not the key. Any thread. */
class ClaudeApiKeyStore
{
public:
    /** ~/.Wirebank/claude_api_key.txt; the folder is created when missing. */
    static juce::File getKeyFile();

    /** The file's whole text trimmed of white space; empty when the file is
        missing, a folder or unreadable. */
    static juce::String load();
    static juce::String load (const juce::File& file);

    /** Replaces the file's content with key (an empty key gives an empty
        file); the error names what failed. */
    static juce::Result save (const juce::String& key);
    static juce::Result save (const juce::String& key, const juce::File& file);

    ClaudeApiKeyStore() = delete;
};
