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

/** Well-formed UTF-8 without NUL: shortest forms only, no surrogates,
    nothing above U+10FFFF, every sequence complete. JUCE's UTF-8 walker
    steps over a malformed lead byte together with the bytes it claims, also
    past the end of the text, so text is checked with this before JUCE reads it. */
bool isStrictUtf8 (const char* text, size_t numBytes) noexcept;

/** A parsed document, or why there is none. */
struct XmlRead
{
    std::unique_ptr<juce::XmlElement> xml;
    juce::Result result = juce::Result::ok();
};

/** The one way the application reads XML: the text is checked by
    isStrictUtf8 and checkWellFormedXml (so neither malformed bytes nor
    hostile nesting reach JUCE's reader) and then parsed. A document with a
    number JUCE's number reader would overflow on is refused too
    (NumberText::holdsOverflowingNumber). Any thread. */
XmlRead readXml (const juce::String& text, int maxDepth = maxXmlNestingDepth);

/** readXml on a file's text. Only a regular file is read: a FIFO or a device
    under a settings name would block the reader for good. */
XmlRead readXmlFile (const juce::File& file, int maxDepth = maxXmlNestingDepth);

} // namespace wirebank
