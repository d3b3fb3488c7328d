#pragma once

#include <juce_core/juce_core.h>

/** One HTTP request as it arrives on a connection of the remote-control
    server: the bytes are appended as they come in, until the head (request
    line and headers) and a body of its Content-Length are complete. Anything
    over the size caps, or a body length that cannot be read, makes the request
    invalid, and the server drops the connection without a reply.
    Used on the server thread only. */
class HTTPRequest
{
public:
    enum class State { incomplete, complete, invalid };

    static constexpr size_t maxHeadBytes = 8192;
    static constexpr size_t maxBodyBytes = 16384;

    /** Adds received bytes and returns the state they leave the request in. */
    State append (const char* data, size_t size);

    /** The peer closed its side: whatever arrived is handled when it holds at
        least a request line, so a client without a blank line still gets its reply. */
    State finishAtEndOfStream();

    State getState() const noexcept { return state; }

    /** The request as text (head and body): UTF-8 when the bytes are valid
        UTF-8, otherwise one character per byte (ISO-8859-1). */
    juce::String getText() const;

    /** The value of the first header of that name (case-insensitive), trimmed;
        empty when missing. */
    juce::String getHeader (const juce::String& name) const;

    bool hasHeader (const juce::String& name) const;

private:
    State update();
    juce::StringArray getHeadLines() const;

    juce::MemoryBlock bytes;
    size_t headLength = 0;   // bytes up to and including the blank line, once found
    size_t bodyLength = 0;
    State state = State::incomplete;
};
