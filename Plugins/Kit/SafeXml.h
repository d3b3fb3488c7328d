#pragma once

#include <juce_core/juce_core.h>

/** The one XML reader of the plug-ins: host state blocks, presets, kits and
    patterns all pass through it. JUCE's parser recurses once per element, so
    a document nested a hundred thousand deep would overflow the stack; this
    reader refuses anything nested deeper than maxDepth before parsing, and
    reads files only when they are regular files of a sane size (a FIFO would
    block the open, a device or a huge file the read). A document holding a
    number JUCE's number reader would overflow on is refused as well. Any thread. */
namespace SafeXml
{
    /** Far above any document the plug-ins write (theirs nest three or four deep). */
    constexpr int maxDepth = 256;

    /** Presets, kits and patterns are a few kilobytes; a file past this is not one of ours. */
    constexpr juce::int64 maxFileBytes = 8 * 1024 * 1024;

    struct Parsed
    {
        std::unique_ptr<juce::XmlElement> xml;   ///< null when the text could not be read
        juce::String error;                      ///< why, when xml is null
    };

    /** Parses XML text nested no deeper than maxDepth. */
    Parsed parse (const juce::String& text);

    /** Parses a host state block in the form AudioProcessor::copyXmlToBinary writes. */
    Parsed parseBinary (const void* data, int sizeInBytes);

    /** Parses a regular file of at most maxFileBytes. */
    Parsed parseFile (const juce::File& file);

    /** Why JUCE's reader must not be given the UTF-8 text, or nullptr when it
        may: elements nested deeper than limit, entity declarations (JUCE
        expands them without end when one names itself), or a tag or reference
        whose extent JUCE reads differently from this check, which could hide
        nesting from it. Comments, CDATA, declarations and quoted attribute
        values are skipped as the parser skips them. Linear time. */
    const char* problemWith (const char* utf8, size_t numBytes, int limit);
}
