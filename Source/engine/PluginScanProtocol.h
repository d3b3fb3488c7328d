#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** The messages that pass between the application and its plug-in scan
    worker: one request, one reply, each one message on the connection. Inside
    a message, strings are UTF-8 ended by a zero byte, doubles are 8 bytes and
    ints 4 bytes, both little-endian, with no padding. Any thread. */
namespace PluginScanProtocol
{
    /** The worker's command-line token: "--wirebankPluginScan:<pipe name>". */
    inline constexpr const char* workerId = "wirebankPluginScan";
    inline constexpr const char* replyMarker = "WRKSCANRESULT";
    inline constexpr const char* scanCommand = "SCAN";
    inline constexpr const char* validateCommand = "VALIDATE";

    inline constexpr int scanTimeLimitMs = 90000;
    inline constexpr int validateTimeLimitMs = 30000;
    inline constexpr int waitStepMs = 200;
    inline constexpr int keepAliveMs = 10000;

    /** "--wirebankPluginScan:" */
    juce::String getCommandLinePrefix();

    /** The pipe name a worker command line names, or empty when the command
        line does not start a worker: the text after the prefix up to the first
        blank, trimmed. */
    juce::String pipeNameFromCommandLine (const juce::String& commandLine);

    juce::MemoryBlock makeScanRequest (const juce::String& formatName, const juce::String& fileOrIdentifier);

    /** A rate not above 0 becomes 44100, a block size not above 0 becomes 512. */
    juce::MemoryBlock makeValidateRequest (const juce::PluginDescription& description, double sampleRate, int blockSize);

    juce::MemoryBlock makeReply (const juce::String& payload);

    /** The payload of a reply, or nothing when its first string is not the marker. */
    std::optional<juce::String> readReply (const juce::MemoryBlock& reply);

    /** Reads the fields of a message in order; reading past the end gives
        empty or zero values and marks the reader as exhausted. */
    class Reader
    {
    public:
        explicit Reader (const juce::MemoryBlock& message);

        juce::String readString();
        double readDouble();
        int readInt();

        /** False once a read found fewer bytes than it needed. */
        bool isComplete() const noexcept { return complete; }

    private:
        template <typename Number>
        Number readNumber (Number (juce::InputStream::*read)());

        juce::MemoryBlock data;
        size_t position = 0;
        bool complete = true;
    };

    /** The XML text of a description, in the layout JUCE writes by default. */
    juce::String descriptionToText (const juce::PluginDescription& description);

    /** A description read from XML text; nothing when the text does not parse
        or its root is not a plug-in description. */
    std::optional<juce::PluginDescription> descriptionFromText (const juce::String& text);
}
