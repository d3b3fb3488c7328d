#include "SafeXml.h"

#include "NumberText.h"
#include "PresetFiles.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <string_view>

namespace SafeXml
{
    namespace
    {
        // The marker AudioProcessor::copyXmlToBinary writes ahead of the text.
        constexpr juce::uint32 binaryXmlMagic = 0x21324356;

        Parsed failure (juce::String error)
        {
            return { nullptr, std::move (error) };
        }

        // How JUCE's reader sees the text, byte by byte: its blanks, and the
        // characters it takes into tag and attribute names.
        bool isBlank (char c) noexcept
        {
            return c == ' ' || (c >= 9 && c <= 13);
        }

        bool isAsciiNameChar (char c) noexcept
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                   || c == '_' || c == '-' || c == ':' || c == '.';
        }

        class Scanner
        {
        public:
            Scanner (std::string_view textToScan, int depthLimit) : text (textToScan), limit (depthLimit) {}

            const char* problem()
            {
                if (declaresEntities())
                    return "The document declares entities.";

                int depth = 0;
                bool instructionBeforeText = false;
                while (i < text.size())
                {
                    // JUCE's reader steps back over a processing instruction to
                    // read the text after it, meets the instruction again and
                    // goes round for good; only a tag may follow one.
                    if (instructionBeforeText && text[i] != '<' && ! isBlank (text[i]))
                        return "The document holds text after a processing instruction.";

                    if (text[i] == '&')
                    {
                        if (! reference())
                            return malformed;
                        continue;
                    }
                    if (text[i] != '<')
                    {
                        ++i;
                        continue;
                    }

                    const auto rest = text.substr (i);
                    const auto isInstruction = rest.rfind ("<?", 0) == 0;
                    const auto isComment = rest.rfind ("<!--", 0) == 0;
                    if (! isComment)
                        instructionBeforeText = isInstruction;

                    if (isComment)
                        skipPast (i + 4, "-->");
                    else if (rest.rfind ("<![CDATA[", 0) == 0)
                        skipPast (i + 9, "]]>");
                    else if (isInstruction)
                        skipPast (i + 2, "?>");
                    else if (rest.rfind ("<!", 0) == 0)
                    {
                        // Inside an element JUCE's reader takes "<!" for a tag
                        // without a name: it closes the element and reads on
                        // from the '!' as text, which the skip would hide.
                        if (depth > 0)
                            return malformed;
                        skipDeclaration();
                    }
                    else if (rest.rfind ("</", 0) == 0)
                    {
                        depth = std::max (0, depth - 1);
                        skipPast (i + 2, ">");
                    }
                    else
                    {
                        bool opens = false;
                        if (! startTag (opens))
                            return malformed;
                        if (opens && ++depth > limit)
                            return tooDeep;
                    }
                }
                return nullptr;
            }

            static constexpr const char* tooDeep = "nested too deep";

        private:
            static constexpr const char* malformed = "The document holds a tag or a reference that is not well-formed.";

            const std::string_view text;
            const int limit;
            size_t i = 0;

            // JUCE's reader expands entities declared in a doctype, recursively
            // and without end for one that names itself; no plug-in writes any.
            bool declaresEntities() const
            {
                constexpr std::string_view declaration ("<!entity");
                for (size_t at = text.find ('<'); at != std::string_view::npos; at = text.find ('<', at + 1))
                {
                    size_t k = 0;
                    while (k < declaration.size() && at + k < text.size()
                           && (char) std::tolower ((unsigned char) text[at + k]) == declaration[k])
                        ++k;
                    if (k == declaration.size())
                        return true;
                }
                return false;
            }

            void skipPast (size_t from, std::string_view end)
            {
                const auto found = text.find (end, from);
                i = found == std::string_view::npos ? text.size() : found + end.size();
            }

            // A doctype ends where JUCE's reader ends it: at the '>' that balances every '<' in it.
            void skipDeclaration()
            {
                int open = 0;
                for (; i < text.size(); ++i)
                {
                    if (text[i] == '<')
                        ++open;
                    else if (text[i] == '>' && --open == 0)
                        break;
                }
                ++i;
            }

            // JUCE's reader looks for the ';' of a reference as far as it takes,
            // so one without a near ';' would let it skip what this scanner reads.
            bool reference()
            {
                const auto start = ++i;
                while (i < text.size() && text[i] != ';')
                {
                    const auto c = text[i];
                    if (isBlank (c) || c == '<' || c == '&' || c == '"' || c == '\'' || c == 0)
                        return false;
                    ++i;
                }
                if (i >= text.size() || i == start)
                    return false;
                ++i;
                return true;
            }

            // The bytes of the name character at 'at', or 0 when JUCE's reader ends a name there.
            size_t nameCharLength (size_t at) const
            {
                const auto c = text[at];
                if ((unsigned char) c < 0x80)
                    return isAsciiNameChar (c) ? 1 : 0;

                auto utf8 = juce::CharPointer_UTF8 (text.data() + at);
                const auto character = utf8.getAndAdvance();
                const auto length = (size_t) (utf8.getAddress() - (text.data() + at));
                return character >= 160 && juce::CharacterFunctions::isLetterOrDigit (character) && at + length <= text.size() ? length : 0;
            }

            // A name as JUCE's reader takes it; false when there is none.
            bool name()
            {
                const auto start = i;
                while (i < text.size())
                {
                    const auto length = nameCharLength (i);
                    if (length == 0)
                        break;
                    i += length;
                }
                return i > start;
            }

            void skipBlanks()
            {
                while (i < text.size() && isBlank (text[i]))
                    ++i;
            }

            // A start tag in the one form whose extent JUCE's reader agrees on:
            // a name, then name="value" pairs, then '>' or "/>". Anywhere JUCE
            // would stop early and read the rest of the tag as content (an
            // unquoted value, a stray character), a quoted run could hide tags
            // from this scanner that JUCE still nests, so such a tag is refused.
            bool startTag (bool& opens)
            {
                ++i;
                skipBlanks();
                if (! name())
                    return false;

                for (;;)
                {
                    skipBlanks();
                    if (i >= text.size())
                        return false;
                    if (text[i] == '>')
                    {
                        ++i;
                        opens = true;
                        return true;
                    }
                    if (text[i] == '/')
                    {
                        if (i + 1 >= text.size() || text[i + 1] != '>')
                            return false;
                        i += 2;
                        return true;
                    }
                    if (! name())
                        return false;
                    skipBlanks();
                    if (i >= text.size() || text[i] != '=')
                        return false;
                    ++i;
                    skipBlanks();
                    if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
                        return false;
                    if (! quotedValue())
                        return false;
                }
            }

            bool quotedValue()
            {
                const auto quote = text[i++];
                while (i < text.size() && text[i] != quote)
                {
                    if (text[i] == 0)
                        return false;
                    if (text[i] == '&')
                    {
                        if (! reference())
                            return false;
                    }
                    else
                    {
                        ++i;
                    }
                }
                if (i >= text.size())
                    return false;
                ++i;
                return true;
            }
        };
    }

    const char* problemWith (const char* utf8, size_t numBytes, int limit)
    {
        Scanner scanner (std::string_view (utf8, numBytes), limit);
        return scanner.problem();
    }

    Parsed parse (const juce::String& text)
    {
        const auto* utf8 = text.toRawUTF8();
        const auto length = std::strlen (utf8);

        // JUCE's reader steps over a lead byte together with the bytes it
        // claims, past the end of the text when they are missing.
        if (! juce::CharPointer_UTF8::isValidString (utf8, (int) juce::jmin (length, (size_t) std::numeric_limits<int>::max())))
            return failure ("The document is not valid UTF-8.");

        if (const auto* problem = problemWith (utf8, length, maxDepth))
            return failure (problem == Scanner::tooDeep ? "The document is nested more than " + juce::String (maxDepth) + " levels deep."
                                                        : juce::String (problem));

        juce::XmlDocument document (text);
        auto xml = document.getDocumentElement();
        if (xml == nullptr)
            return failure (document.getLastParseError().isNotEmpty() ? document.getLastParseError()
                                                                       : juce::String ("The document holds no XML."));
        if (NumberText::holdsOverflowingNumber (*xml))
            return failure ("The document holds a number whose exponent is out of range.");
        return { std::move (xml), {} };
    }

    Parsed parseBinary (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
            return failure ("The state is not an XML block.");

        const auto stringLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
        if (stringLength <= 0)
            return failure ("The state is empty.");

        return parse (juce::String::fromUTF8 (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, stringLength)));
    }

    Parsed parseFile (const juce::File& file)
    {
        if (! PresetFiles::isReadableRegularFile (file, maxFileBytes))
            return failure (file.getFileName() + " is not a regular file of at most "
                            + juce::File::descriptionOfSizeInBytes (maxFileBytes) + ".");

        juce::MemoryBlock bytes;
        if (! file.loadFileAsData (bytes))
            return failure (file.getFileName() + " could not be read.");
        return parse (juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()));
    }
}
