/*
 * Collects the bytes of a request and decides after each chunk whether it is whole. append()
 * stores a chunk and lets update() look for the head, read the body length once, and compare
 * sizes; finishAtEndOfStream() settles a request whose sender stopped early. Once the state leaves
 * incomplete it is final. The text and header getters decode the stored bytes anew on each call.
 */
#include "scripting/HTTPRequest.h"

namespace
{
    /** Where the head ends (just past the blank line), or 0 while it has not arrived. */
    size_t findEndOfHead (const char* data, size_t size)
    {
        // Testing i + 1 < size, not i < size - 1, keeps an empty buffer from wrapping around. "GET
        // / HTTP/1.1\r\n\r\n" has its first newline at index 15, matches "\r\n" after it and
        // returns 18.
        for (size_t i = 0; i + 1 < size; ++i)
        {
            if (data[i] != '\n')
                continue;

            if (data[i + 1] == '\n')
                return i + 2;

            if (data[i + 1] == '\r' && i + 2 < size && data[i + 2] == '\n')
                return i + 3;
        }

        return 0;
    }

    /** UTF-8 when the bytes are valid UTF-8, otherwise one character per byte (ISO-8859-1). */
    juce::String decode (const char* data, size_t size)
    {
        if (juce::CharPointer_UTF8::isValidString (data, (int) size))
            return juce::String::fromUTF8 (data, (int) size);

        juce::String text;
        // A byte above 0x7f becomes a two-byte character in UTF-8, so twice the size is the most
        // the text can need.
        text.preallocateBytes (size * 2);

        for (size_t i = 0; i < size; ++i)
            text += (juce::juce_wchar) (unsigned char) data[i];

        return text;
    }

    bool isDecimalNumber (const juce::String& text)
    {
        // Nine digits at most keep the value below 1000000000, so the later conversion cannot
        // overflow; signs and inner spaces fail too.
        return text.isNotEmpty() && text.length() <= 9 && text.containsOnly ("0123456789");
    }
}

HTTPRequest::State HTTPRequest::append (const char* data, size_t size)
{
    if (state != State::incomplete)
        return state;

    // Checked before the copy, so no more than 8192 + 16384 = 24576 bytes are ever stored.
    if (bytes.getSize() + size > maxHeadBytes + maxBodyBytes)
        return state = State::invalid;

    bytes.append (data, size);
    return update();
}

HTTPRequest::State HTTPRequest::update()
{
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();

    if (headLength == 0)
    {
        headLength = findEndOfHead (data, size);

        if (headLength == 0)
            return state = (size > maxHeadBytes ? State::invalid : State::incomplete);

        // One chunk can bring the blank line along with bytes past the cap, so a head that was
        // found is measured as well.
        if (headLength > maxHeadBytes)
            return state = State::invalid;

        if (hasHeader ("Content-Length"))
        {
            const auto lengthText = getHeader ("Content-Length");

            // A header that is present but empty is invalid, while a missing one leaves bodyLength
            // at 0.
            if (! isDecimalNumber (lengthText))
                return state = State::invalid;

            const auto length = (size_t) lengthText.getLargeIntValue();

            if (length > maxBodyBytes)
                return state = State::invalid;

            bodyLength = length;
        }
    }

    if (size > headLength + bodyLength)
        bytes.setSize (headLength + bodyLength);  // a pipelined follow-up is not served

    // With a head of 60 bytes and a Content-Length of 10, 65 bytes stay incomplete and 70 complete
    // the request.
    return state = (bytes.getSize() == headLength + bodyLength ? State::complete : State::incomplete);
}

HTTPRequest::State HTTPRequest::finishAtEndOfStream()
{
    if (state != State::incomplete)
        return state;

    // Without a blank line the whole text is the head; a body cut short is handled as it arrived.
    if (bytes.getSize() > 0 && bytes.getSize() <= maxHeadBytes && getHeadLines()[0].trim().isNotEmpty())
        return state = State::complete;

    return state = State::invalid;
}

juce::String HTTPRequest::getText() const
{
    const auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();

    // Text ends at the first NUL byte.
    for (size_t i = 0; i < size; ++i)
        if (data[i] == 0)
            size = i;

    return decode (data, size);
}

juce::StringArray HTTPRequest::getHeadLines() const
{
    const auto size = headLength > 0 ? headLength : bytes.getSize();
    return juce::StringArray::fromLines (decode (static_cast<const char*> (bytes.getData()), size));
}

bool HTTPRequest::hasHeader (const juce::String& name) const
{
    const auto lines = getHeadLines();

    for (int i = 1; i < lines.size(); ++i)
        if (lines[i].upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase (name)
            && lines[i].containsChar (':'))
            return true;

    return false;
}

juce::String HTTPRequest::getHeader (const juce::String& name) const
{
    const auto lines = getHeadLines();

    for (int i = 1; i < lines.size(); ++i)
        if (lines[i].containsChar (':')
            && lines[i].upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase (name))
            return lines[i].fromFirstOccurrenceOf (":", false, false).trim();

    return {};
}
