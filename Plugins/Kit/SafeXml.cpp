#include "SafeXml.h"

#include "PresetFiles.h"

#include <cstring>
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
    }

    bool nestsDeeperThan (const char* utf8, size_t numBytes, int limit) noexcept
    {
        const std::string_view text (utf8, numBytes);
        const auto skipPast = [&text] (size_t from, std::string_view end)
        {
            const auto found = text.find (end, from);
            return found == std::string_view::npos ? text.size() : found + end.size();
        };

        int depth = 0;
        size_t i = 0;
        while (i < text.size())
        {
            i = text.find ('<', i);
            if (i == std::string_view::npos)
                break;

            const auto rest = text.substr (i);
            if (rest.rfind ("<!--", 0) == 0)
            {
                i = skipPast (i + 4, "-->");
            }
            else if (rest.rfind ("<![CDATA[", 0) == 0)
            {
                i = skipPast (i + 9, "]]>");
            }
            else if (rest.rfind ("<?", 0) == 0)
            {
                i = skipPast (i + 2, "?>");
            }
            else if (rest.rfind ("<!", 0) == 0)
            {
                // A declaration such as DOCTYPE, whose internal subset may hold '>' inside brackets.
                int brackets = 0;
                for (i += 2; i < text.size(); ++i)
                {
                    if (text[i] == '[')
                        ++brackets;
                    else if (text[i] == ']')
                        --brackets;
                    else if (text[i] == '>' && brackets <= 0)
                        break;
                }
                ++i;
            }
            else if (rest.rfind ("</", 0) == 0)
            {
                depth = std::max (0, depth - 1);
                i = skipPast (i + 2, ">");
            }
            else
            {
                // A start tag: up to its '>', attribute values skipped whole.
                size_t end = i + 1;
                while (end < text.size() && text[end] != '>')
                {
                    if (text[end] == '"' || text[end] == '\'')
                    {
                        const auto close = text.find (text[end], end + 1);
                        end = close == std::string_view::npos ? text.size() : close;
                    }
                    ++end;
                }

                const auto selfClosing = end < text.size() && text[end - 1] == '/';
                if (! selfClosing && ++depth > limit)
                    return true;
                i = end + 1;
            }
        }
        return false;
    }

    Parsed parse (const juce::String& text)
    {
        const auto* utf8 = text.toRawUTF8();
        if (nestsDeeperThan (utf8, std::strlen (utf8), maxDepth))
            return failure ("The document is nested more than " + juce::String (maxDepth) + " levels deep.");

        juce::XmlDocument document (text);
        auto xml = document.getDocumentElement();
        if (xml == nullptr)
            return failure (document.getLastParseError().isNotEmpty() ? document.getLastParseError()
                                                                       : juce::String ("The document holds no XML."));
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
