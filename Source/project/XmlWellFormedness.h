#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace wirebank
{

/** Far above any file the program writes, far below what exhausts a thread's stack. */
constexpr int maxXmlNestingDepth = 256;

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
juce::Result checkWellFormedXml (const juce::String& text, int maxDepth = maxXmlNestingDepth);

/** A parsed document, or why there is none. */
struct XmlRead
{
    std::unique_ptr<juce::XmlElement> xml;
    juce::Result result = juce::Result::ok();
};

/** The one way the application reads XML: the text is checked by
    checkWellFormedXml (so hostile nesting never reaches JUCE's recursive
    reader) and then parsed. Any thread. */
XmlRead readXml (const juce::String& text, int maxDepth = maxXmlNestingDepth);

/** readXml on a file's text. Only a regular file is read: a FIFO or a device
    under a settings name would block the reader for good. */
XmlRead readXmlFile (const juce::File& file, int maxDepth = maxXmlNestingDepth);

} // namespace wirebank
