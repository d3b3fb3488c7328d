#pragma once

#include <juce_core/juce_core.h>

namespace wirebank
{

/** Checks that text is one well-formed XML document: an optional prolog
    (declaration, comments, processing instructions, a doctype without an
    internal subset), exactly one root element whose tags nest and match,
    quoted attributes without repeats, character and entity references that
    end in ';', and nothing but comments, processing instructions and blanks
    after the root.

    JUCE's reader is lenient: it accepts a document cut off inside its root
    tag, for example. A document whose elements nest deeper than maxDepth is
    refused as well (JUCE's reader descends recursively). Files the program reads back (settings, browser state,
    dock layout) pass this check first, so a damaged file is refused whole
    instead of being half-read. Any thread. */
juce::Result checkWellFormedXml (const juce::String& text, int maxDepth = std::numeric_limits<int>::max());

} // namespace wirebank
