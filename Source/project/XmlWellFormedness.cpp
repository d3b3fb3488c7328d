/*
 * Decides whether XML text may go to JUCE's parser, and parses it if so. readXmlFile() accepts
 * regular files and hands their text to readXml(), which checks the UTF-8, runs the Scanner
 * through checkWellFormedXml(), lets juce::XmlDocument build the tree, and last looks for numbers
 * that overflow. The order matters, because the parser must not see text that the Scanner would
 * refuse. The Scanner moves one pointer forward through the bytes and keeps the first error it
 * meets, while its methods return false to unwind.
 */
#include "project/XmlWellFormedness.h"

#include "NumberText.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace wirebank
{
namespace
{
    // checkWellFormedXml() recognises the depth error by this opening text, so the message built
    // in element() must keep starting with it.
    constexpr const char* tooDeep = "elements nested deeper than ";

    // About a tenth of a second of JUCE's copying; a 400 KB value with 10,000
    // line breaks (each written as a reference) stays far below it.
    constexpr uint64_t maxAttributeReferenceWork = uint64_t (1) << 36;

    // Walks the UTF-8 bytes: every character the structure depends on is
    // ASCII, and UTF-8 never uses ASCII bytes inside a longer sequence.
    class Scanner
    {
    public:
        // The bytes are neither copied nor owned, so the text must outlive the scanner. As p is
        // never reset, one scanner serves one check.
        Scanner (const char* start, size_t length, int depthLimit) : p (start), end (start + length), maxDepth (depthLimit) {}

        juce::Result check()
        {
            // A UTF-8 byte order mark may come first. It is stepped over here because skipBlanks()
            // does not count it as blank.
            if (end - p >= 3 && (unsigned char) p[0] == 0xef && (unsigned char) p[1] == 0xbb && (unsigned char) p[2] == 0xbf)
                p += 3;

            if (! skipMisc (true))
                return fail();

            // skipMisc() also succeeds at the end of the text and in front of plain characters, so
            // both cases are caught here.
            if (atEnd() || *p != '<')
                return fail ("no root element");

            if (! element())
                return fail();

            // With false, a doctype after the root is not skipped and ends up as "text after the
            // root element".
            if (! skipMisc (false))
                return fail();

            if (! atEnd())
                return fail ("text after the root element");

            return juce::Result::ok();
        }

    private:
        const char* p;
        const char* const end;
        const int maxDepth;
        juce::String reason;

        bool atEnd() const noexcept { return p >= end; }

        juce::Result fail (const juce::String& why = {})
        {
            return juce::Result::fail (why.isNotEmpty() ? why : reason);
        }

        // The first reason wins, so an outer method cannot cover up the more exact one from deeper
        // down. The result is false so that callers can report and leave in one statement.
        bool error (const juce::String& why)
        {
            if (reason.isEmpty())
                reason = why;

            return false;
        }

        static bool isBlank (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

        // Wider than the XML rules for names: digits may come first, and every byte of a non-ASCII
        // character passes. Just the characters that would blur the tag structure are shut out.
        static bool isNameChar (char c) noexcept
        {
            return ! isBlank (c) && c != '<' && c != '>' && c != '/' && c != '=' && c != '"' && c != '\''
                   && c != '&' && c != '?' && c != '!' && c != 0;
        }

        void skipBlanks() noexcept
        {
            while (! atEnd() && isBlank (*p))
                ++p;
        }

        bool startsWith (const char* literal) const noexcept
        {
            const auto length = std::strlen (literal);
            // The remaining length is tested first, so the comparison cannot read past the end.
            return (size_t) (end - p) >= length && std::memcmp (p, literal, length) == 0;
        }

        // Moves past the next occurrence of terminator; false when there is none.
        bool skipPast (const char* terminator)
        {
            const auto length = std::strlen (terminator);

            for (; (size_t) (end - p) >= length; ++p)
                if (std::memcmp (p, terminator, length) == 0)
                {
                    p += length;
                    return true;
                }

            // Moving to the end after a failed search leaves p in a valid place.
            p = end;
            return false;
        }

        // Blanks, comments and processing instructions (and, before the root, one doctype).
        bool skipMisc (bool beforeRoot)
        {
            for (;;)
            {
                skipBlanks();

                if (startsWith ("<?"))
                {
                    if (! skipPast ("?>"))
                        return error ("unterminated processing instruction");
                }
                else if (startsWith ("<!--"))
                {
                    if (! skipPast ("-->"))
                        return error ("unterminated comment");
                }
                else if (beforeRoot && startsWith ("<!DOCTYPE"))
                {
                    // JUCE's reader ends a doctype at the '>' that balances every
                    // '<' inside it and expands entities declared between brackets
                    // (recursively, without end for one that names itself), so a
                    // doctype is taken only when it can hold no declarations.
                    for (p += 9; ! atEnd() && *p != '>'; ++p)
                        if (*p == '[' || *p == '<')
                            return error ("doctype with an internal subset");

                    if (atEnd())
                        return error ("unterminated doctype");

                    ++p;
                }
                else
                {
                    // Whatever is not recognised ends the loop without an error, including the end
                    // of the text; check() decides whether it may stand there.
                    return true;
                }
            }
        }

        bool name (std::string& result)
        {
            const auto* start = p;

            while (! atEnd() && isNameChar (*p))
                ++p;

            if (p == start)
                return error ("a tag or attribute without a name");

            result.assign (start, p);
            return true;
        }

        // Checks the form only, from '&' to ';'. The name between them is not looked up, so an
        // unknown entity passes here just as "&amp;" does.
        bool reference()
        {
            ++p;  // '&'
            const auto* start = p;

            while (! atEnd() && *p != ';')
            {
                // Stopping at quotes matters inside attribute values: otherwise a reference
                // without its ';' would run over the closing quote and into the next attribute.
                if (isBlank (*p) || *p == '<' || *p == '&' || *p == '"' || *p == '\'')
                    return error ("a reference without ';'");

                ++p;
            }

            // An empty reference, "&;", is refused as well.
            if (atEnd() || p == start)
                return error ("a reference without ';'");

            ++p;
            return true;
        }

        bool attributeValue()
        {
            if (atEnd() || (*p != '"' && *p != '\''))
                return error ("an attribute value without quotes");

            // The value ends at the same kind of quote that opened it, so the other kind may
            // appear inside.
            const auto quote = *p++;
            const auto* start = p;
            // Counted for the work limit below: 10,000 references in a value of 400,000 bytes make
            // 4,000,000,000, well under the limit of 68,719,476,736.
            uint64_t references = 0;

            while (! atEnd() && *p != quote)
            {
                if (*p == '<')
                    return error ("'<' inside an attribute value");

                if (*p == '&')
                {
                    if (! reference())
                        return false;

                    ++references;
                }
                else
                {
                    ++p;
                }
            }

            if (atEnd())
                return error ("the text ends inside an attribute value");

            // JUCE grows an attribute's value by a few bytes per reference, copying
            // it whole each time: the work is about references times length.
            if (references * (uint64_t) (p - start) > maxAttributeReferenceWork)
                return error ("an attribute value with too many references");

            ++p;
            return true;
        }

        // The element that starts at p, with everything inside it. Iterative,
        // so hostile nesting cannot exhaust the stack.
        bool element()
        {
            // Names of the elements still open, innermost last. Its size is the current depth, and
            // once it is empty the root has been closed.
            std::vector<std::string> open;
            bool instructionBeforeText = false;

            // Each round reads one start tag with its attributes, then the content after it, until
            // another start tag begins the next round or the root closes.
            for (;;)
            {
                // p is at '<' of a start tag.
                ++p;
                std::string tag;

                if (! name (tag))
                    return false;

                // Made anew for each tag, so the same attribute name is refused twice in one tag
                // but allowed in different ones.
                std::set<std::string> attributes;
                bool selfClosing = false;

                for (;;)
                {
                    // Remembered to tell whether any blank was skipped: in a="1"b="2" the pointer
                    // does not move before b, and the tag is refused.
                    const auto* beforeBlanks = p;
                    skipBlanks();

                    if (atEnd())
                        return error ("the text ends inside a tag");

                    if (*p == '>')
                    {
                        ++p;
                        break;
                    }

                    if (*p == '/')
                    {
                        // The slash must be followed directly by '>', and the length test keeps
                        // p[1] inside the text.
                        if (end - p < 2 || p[1] != '>')
                            return error ("'/' inside a tag");

                        p += 2;
                        selfClosing = true;
                        break;
                    }

                    if (p == beforeBlanks)
                        return error ("attributes not separated by blanks");

                    std::string attribute;

                    if (! name (attribute))
                        return false;

                    if (! attributes.insert (attribute).second)
                        return error ("attribute given twice: " + juce::String (attribute));

                    skipBlanks();

                    if (atEnd() || *p != '=')
                        return error ("an attribute without a value");

                    ++p;
                    skipBlanks();

                    if (! attributeValue())
                        return false;
                }

                // Self-closing elements are never pushed and so do not count towards the depth:
                // with a limit of 2, <a><b><c/></b></a> passes, while <a><b><c></c></b></a> is
                // refused.
                if (! selfClosing)
                    open.push_back (tag);

                if ((int) open.size() > maxDepth)
                    return error (juce::String (tooDeep) + juce::String (maxDepth));

                // Content up to the next start tag, or end tags closing elements.
                for (;;)
                {
                    // Tested before each piece of content, so a self-closing root ends at once,
                    // and open.back() below always has an element to read.
                    if (open.empty())
                        return true;

                    if (atEnd())
                        return error ("the text ends before </" + juce::String (open.back()) + ">");

                    // JUCE's reader steps back over a processing instruction
                    // to read the text after it, meets the instruction again
                    // and goes round for good; only a tag may follow one.
                    if (instructionBeforeText && *p != '<' && ! isBlank (*p))
                        return error ("text after a processing instruction inside an element");

                    if (*p == '&')
                    {
                        if (! reference())
                            return false;
                    }
                    else if (*p != '<')
                    {
                        ++p;
                    }
                    else if (startsWith ("<!--"))
                    {
                        if (! skipPast ("-->"))
                            return error ("unterminated comment");
                    }
                    else if (startsWith ("<![CDATA["))
                    {
                        // CDATA clears the flag, as tags do. Blanks and comments leave it set, so
                        // text after an instruction is refused even with a comment between them.
                        instructionBeforeText = false;

                        if (! skipPast ("]]>"))
                            return error ("unterminated CDATA section");
                    }
                    else if (startsWith ("<?"))
                    {
                        instructionBeforeText = true;

                        if (! skipPast ("?>"))
                            return error ("unterminated processing instruction");
                    }
                    else if (startsWith ("</"))
                    {
                        instructionBeforeText = false;
                        p += 2;
                        std::string closing;

                        if (! name (closing))
                            return false;

                        skipBlanks();

                        if (atEnd() || *p != '>')
                            return error ("the text ends inside an end tag");

                        ++p;

                        // An end tag must match the innermost open element, so crossed tags such
                        // as <a><b></a></b> fail at </a>.
                        if (closing != open.back())
                            return error ("</" + juce::String (closing) + "> closes <" + juce::String (open.back()) + ">");

                        open.pop_back();
                    }
                    else
                    {
                        instructionBeforeText = false;
                        // p stays on the '<', which the outer loop steps over. Other markup
                        // starting with "<!" also comes here and is refused by name(), since '!'
                        // cannot be part of a name.
                        break;  // a child's start tag
                    }
                }
            }
        }
    };
}

juce::Result checkWellFormedXml (const juce::String& text, int maxDepth)
{
    // The pointer refers to memory held by text, which stays alive for the whole call.
    const auto* bytes = text.toRawUTF8();
    Scanner scanner (bytes, std::strlen (bytes), maxDepth);
    const auto result = scanner.check();

    // Too deep is not damage: such a document is refused for what it is.
    if (result.failed() && ! result.getErrorMessage().startsWith (tooDeep))
        return juce::Result::fail ("not well-formed XML: " + result.getErrorMessage());

    return result;
}

// Zero bytes are refused along with malformed sequences, since text handled as a C string would
// end there. Empty input is accepted.
bool isStrictUtf8 (const char* text, size_t numBytes) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);

    for (size_t i = 0; i < numBytes;)
    {
        const auto lead = bytes[i];

        if (lead == 0)
            return false;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t length = 0;
        // Some lead bytes narrow this range: after 0xe0 and 0xf0 it shuts out characters written
        // longer than needed, after 0xed the surrogates, and after 0xf4 values above U+10FFFF.
        // Lead bytes 0xc0 and 0xc1 could only start overlong forms and match no case.
        unsigned char low = 0x80, high = 0xbf;   // range of the first continuation byte

        if (lead >= 0xc2 && lead <= 0xdf)       length = 2;
        else if (lead == 0xe0)                  { length = 3; low = 0xa0; }
        else if (lead >= 0xe1 && lead <= 0xec)  length = 3;
        else if (lead == 0xed)                  { length = 3; high = 0x9f; }
        else if (lead >= 0xee && lead <= 0xef)  length = 3;
        else if (lead == 0xf0)                  { length = 4; low = 0x90; }
        else if (lead >= 0xf1 && lead <= 0xf3)  length = 4;
        else if (lead == 0xf4)                  { length = 4; high = 0x8f; }
        else                                    return false;

        // The length is compared first, so a sequence cut off at the end is refused before its
        // missing bytes are read.
        if (numBytes - i < length || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;

        // Starts at 2 because the first continuation byte has already been tested against its own
        // range.
        for (size_t k = 2; k < length; ++k)
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;

        i += length;
    }

    return true;
}

// The caller owns the returned tree. Each failing path leaves the xml pointer null, so a failed
// result never comes with a partly usable document.
XmlRead readXml (const juce::String& text, int maxDepth)
{
    XmlRead read;
    const auto* bytes = text.toRawUTF8();

    // The length comes from the stored bytes themselves: JUCE counts a
    // malformed lead byte together with the bytes it claims.
    if (! isStrictUtf8 (bytes, std::strlen (bytes)))
    {
        read.result = juce::Result::fail ("not valid UTF-8");
        return read;
    }

    read.result = checkWellFormedXml (text, maxDepth);

    if (read.result.failed())
        return read;

    juce::XmlDocument document (text);
    read.xml = document.getDocumentElement();

    // The parser can still refuse text that passed the scan, so its own error is reported. When a
    // number overflows, the whole result is replaced, which also frees the tree already built.
    if (read.xml == nullptr)
        read.result = juce::Result::fail ("not readable XML: " + document.getLastParseError());
    else if (NumberText::holdsOverflowingNumber (*read.xml))
        read = { nullptr, juce::Result::fail ("a number whose exponent is out of range") };

    return read;
}

XmlRead readXmlFile (const juce::File& file, int maxDepth)
{
    struct stat status {};

    // stat() follows symbolic links, so a link to a regular file is accepted.
    if (::stat (file.getFullPathName().toRawUTF8(), &status) != 0)
        return { nullptr, juce::Result::fail ("no such file") };

    // Tested before anything is opened, because reading a pipe or a device could block or never
    // end.
    if (! S_ISREG (status.st_mode))
        return { nullptr, juce::Result::fail ("not a regular file") };

    // A file that cannot be read loads as an empty string and is then reported as having no root
    // element.
    return readXml (file.loadFileAsString(), maxDepth);
}

} // namespace wirebank

