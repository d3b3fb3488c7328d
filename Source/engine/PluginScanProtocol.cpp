/*
 * Packs and unpacks the messages that the application and its scan worker exchange. A message is a
 * run of fields without names or lengths, strings ending in a zero byte and numbers in
 * little-endian order, so the receiver has to read them in exactly the order they were written.
 * Reader walks through such a block with one position and clears its complete flag when the data
 * runs out, instead of stopping the caller.
 */
#include "engine/PluginScanProtocol.h"

#include "project/XmlWellFormedness.h"

#include <cstring>

namespace PluginScanProtocol
{
    namespace
    {
        void writeString (juce::MemoryOutputStream& out, const juce::String& text)
        {
            out.writeString (text);  // UTF-8 and a zero byte
        }
    }

    juce::String getCommandLinePrefix()
    {
        return "--" + juce::String (workerId) + ":";
    }

    juce::String pipeNameFromCommandLine (const juce::String& commandLine)
    {
        const auto prefix = getCommandLinePrefix();
        const auto trimmed = commandLine.trim();

        if (! trimmed.startsWith (prefix))
            return {};

        // Cuts at the first space, so later arguments are ignored: the prefix followed by "pff
        // --x" gives pff.
        return trimmed.substring (prefix.length()).upToFirstOccurrenceOf (" ", false, false).trim();
    }

    juce::MemoryBlock makeScanRequest (const juce::String& formatName, const juce::String& fileOrIdentifier)
    {
        juce::MemoryOutputStream out;
        writeString (out, scanCommand);
        writeString (out, formatName);
        writeString (out, fileOrIdentifier);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock makeValidateRequest (const juce::PluginDescription& description, double sampleRate, int blockSize)
    {
        juce::MemoryOutputStream out;
        writeString (out, validateCommand);
        writeString (out, descriptionToText (description));
        // A rate or block size that is zero or negative is replaced: -1 and 0 go out as 44100 and
        // 512.
        out.writeDouble (sampleRate > 0.0 ? sampleRate : 44100.0);  // little-endian
        out.writeInt (blockSize > 0 ? blockSize : 512);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock makeReply (const juce::String& payload)
    {
        juce::MemoryOutputStream out;
        writeString (out, replyMarker);
        writeString (out, payload);
        return out.getMemoryBlock();
    }

    std::optional<juce::String> readReply (const juce::MemoryBlock& reply)
    {
        Reader reader (reply);

        // The marker must be ended by its zero byte as well as match, so a block cut off inside or
        // right after the marker text is refused.
        if (reader.readString() != replyMarker || ! reader.isComplete())
            return std::nullopt;

        return reader.readString();
    }

    //==========================================================================
    Reader::Reader (const juce::MemoryBlock& message) : data (message) {}

    juce::String Reader::readString()
    {
        const auto* bytes = static_cast<const char*> (data.getData());
        const auto size = data.getSize();

        // A lone zero byte is a valid empty string, but reading at the end of the data is an
        // error. From "ab", 0, "c", 0 the first call returns ab and moves position to 3, the
        // second returns c and moves it to 5, and a third clears complete.
        if (position >= size)
        {
            complete = false;
            return {};
        }

        const auto* start = bytes + position;
        const auto* end = static_cast<const char*> (std::memchr (start, 0, size - position));

        if (end == nullptr)
        {
            // A string without its zero byte: take the rest, but say so.
            complete = false;
            position = size;
            return juce::String::fromUTF8 (start, (int) (bytes + size - start));
        }

        position = (size_t) (end - bytes) + 1;
        return juce::String::fromUTF8 (start, (int) (end - start));
    }

    template <typename Number>
    Number Reader::readNumber (Number (juce::InputStream::*read)())
    {
        constexpr size_t size = sizeof (Number);

        // Clamping position keeps the unsigned subtraction from wrapping round. With 5 bytes left,
        // a double needs 8, so the call returns 0.0 and uses up the rest, and later reads fail
        // too.
        if (data.getSize() - juce::jmin (position, data.getSize()) < size)
        {
            complete = false;
            position = data.getSize();
            return {};
        }

        juce::MemoryInputStream in (static_cast<const char*> (data.getData()) + position, size, false);
        position += size;
        return (in.*read)();  // JUCE's streams read little-endian
    }

    double Reader::readDouble()  { return readNumber<double> (&juce::InputStream::readDouble); }
    int Reader::readInt()        { return readNumber<int> (&juce::InputStream::readInt); }

    //==========================================================================
    juce::String descriptionToText (const juce::PluginDescription& description)
    {
        if (auto xml = description.createXml())
            return xml->toString();

        return {};
    }

    std::optional<juce::PluginDescription> descriptionFromText (const juce::String& text)
    {
        const auto xml = wirebank::readXml (text).xml;

        juce::PluginDescription description;

        // The null test has to come first, as loadFromXml needs an element; it returns false for
        // XML that does not hold a plug-in description.
        if (xml == nullptr || ! description.loadFromXml (*xml))
            return std::nullopt;

        return description;
    }
}
