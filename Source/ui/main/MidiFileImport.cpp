/*
 * Reads a standard MIDI file in two passes over the same bytes. The first pass walks the chunks
 * with a bounds-checked cursor and only counts events, so a file with too many is turned away
 * before the real parser allocates anything. The second lets JUCE parse the file, finds the last
 * tick over the tracks, and rebuilds the wanted messages on one channel with their ticks turned
 * into samples. Failure at any stage is an empty optional, and no state outlives a call.
 */
#include "ui/main/MidiFileImport.h"

#include <cstdint>
#include <limits>

namespace
{
    /** A cursor over bytes that refuses to read past their end. */
    struct Reader
    {
        const std::uint8_t* data;
        size_t size;
        size_t pos = 0;

        // Compares against the bytes left instead of computing pos + n, which could wrap for a
        // huge n; testing pos first keeps the subtraction from going below zero.
        bool has (size_t n) const noexcept { return pos <= size && size - pos >= n; }

        // Big-endian, whatever the machine's own order: bytes 00 00 01 E0 give 480. On failure
        // neither value nor pos changes.
        bool read32 (std::uint32_t& value) noexcept
        {
            if (! has (4))
                return false;

            value = (std::uint32_t) data[pos] << 24 | (std::uint32_t) data[pos + 1] << 16
                  | (std::uint32_t) data[pos + 2] << 8 | (std::uint32_t) data[pos + 3];
            pos += 4;
            return true;
        }

        bool read16 (std::uint16_t& value) noexcept
        {
            if (! has (2))
                return false;

            value = (std::uint16_t) (data[pos] << 8 | data[pos + 1]);
            pos += 2;
            return true;
        }

        /** A variable-length quantity of at most four bytes, as the file format has them. */
        bool readVariable (std::uint32_t& value) noexcept
        {
            // Each byte adds seven bits, and a set top bit means another byte follows: 81 48 gives
            // (1 << 7) | 0x48 = 200. A failure part way leaves the bytes already read consumed.
            value = 0;

            for (int i = 0; i < 4; ++i)
            {
                if (! has (1))
                    return false;

                const auto byte = data[pos++];
                value = (value << 7) | (byte & 0x7f);

                if ((byte & 0x80) == 0)
                    return true;
            }

            // The fourth byte ends the number even if its top bit is set, so value never exceeds
            // 28 bits.
            return true;
        }

        bool skip (size_t n) noexcept
        {
            if (! has (n))
                return false;

            pos += n;
            return true;
        }
    };

    // Packs the characters in the order read32 does, so a chunk name can be compared as one
    // number. The text needs at least four characters.
    constexpr std::uint32_t fourCC (const char* text)
    {
        return (std::uint32_t) text[0] << 24 | (std::uint32_t) text[1] << 16 | (std::uint32_t) text[2] << 8 | (std::uint32_t) text[3];
    }

    // The number of bytes after the status byte. A channel message is told by its upper four bits,
    // so 0x93 gives 2 and 0xc5 gives 1; from 0xf0 up the whole byte decides.
    int dataBytesOf (int status) noexcept
    {
        switch (status & 0xf0)
        {
            case 0xc0: case 0xd0: return 1;
            case 0xf0:
                if (status == 0xf1 || status == 0xf3) return 1;
                if (status == 0xf2) return 2;
                return 0;
            default: return 2;
        }
    }

    /** Events of one track's data; stops at the end of the data as the reader of the messages does. */
    juce::int64 countTrackEvents (Reader track)
    {
        juce::int64 count = 0;
        int runningStatus = 0;

        // The cursor is a copy, so the caller's position stays put. Each round consumes at least
        // the delta time, so the loop ends on any input.
        while (track.has (1))
        {
            std::uint32_t delta = 0;

            if (! track.readVariable (delta) || ! track.has (1))
                break;

            int status = track.data[track.pos];

            // A byte below 0x80 is already the first data byte of a message that reuses the last
            // status, so it is not consumed. After 90 3C 40, the bytes 00 3E 40 are a zero delta
            // and a second note-on.
            if (status >= 0x80)
                track.pos++;
            else
                status = runningStatus;

            // A meta event has a type byte before its length. Neither this branch nor the next
            // touches the running status.
            if (status == 0xff)
            {
                std::uint32_t length = 0;

                if (! track.skip (1) || ! track.readVariable (length) || ! track.skip (length))
                    break;
            }
            else if (status == 0xf0 || status == 0xf7)
            {
                std::uint32_t length = 0;

                if (! track.readVariable (length) || ! track.skip (length))
                    break;
            }
            else
            {
                // Only channel messages can be repeated by running status; 0xf1 to 0xfe leave the
                // earlier one in force.
                if (status < 0xf0)
                    runningStatus = status;

                if (! track.skip ((size_t) dataBytesOf (status)))
                    break;
            }

            // Reached only by events that fit completely; one cut off by the end of the data is
            // not counted.
            ++count;
        }

        return count;
    }

    // Expects a note, controller or pitch-wheel message, which convert checks beforehand; whatever
    // passes the first three tests is taken as pitch wheel. The result has no time stamp yet.
    juce::MidiMessage convertedMessage (const juce::MidiMessage& message, int channel)
    {
        const auto* raw = message.getRawData();

        if (message.isNoteOn (false))
            return juce::MidiMessage::noteOn (channel, raw[1] & 0x7f, (juce::uint8) juce::jmin (127, (int) raw[2]));

        // The true also accepts a note-on of velocity 0, which the test above turned down, so it
        // becomes a real note-off.
        if (message.isNoteOff (true))
            return juce::MidiMessage::noteOff (channel, raw[1] & 0x7f, (juce::uint8) juce::jmin (127, (int) raw[2]));

        if (message.isController())
            return juce::MidiMessage::controllerEvent (channel, raw[1] & 0x7f, raw[2] & 0x7f);

        return juce::MidiMessage::pitchWheel (channel, message.getPitchWheelValue());
    }
}

double MidiFileImport::ticksPerSecond (short timeFormat) noexcept
{
    if (timeFormat > 0)
        return timeFormat * 2.0;   // ticks per quarter note at a fixed 120 beats per minute

    // A negative format holds minus the frame rate in its high byte and the ticks per frame in its
    // low byte: 0xE728 is -25 and 40, giving 1000 ticks per second. A format of 0 ends here as 0.
    const auto framesPerSecond = -(int) (signed char) (timeFormat >> 8);
    const auto ticksPerFrame = timeFormat & 0xff;
    return (double) (std::uint16_t) (framesPerSecond * ticksPerFrame);
}

std::optional<juce::int64> MidiFileImport::countEvents (const juce::MemoryBlock& bytes)
{
    Reader file { static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize() };
    std::uint32_t chunk = 0;

    if (! file.read32 (chunk))
        return std::nullopt;

    // A RIFF-wrapped file holds the header a few words further on.
    for (int i = 0; chunk == fourCC ("RIFF") && i < 8; ++i)
        if (! file.read32 (chunk))
            return std::nullopt;

    std::uint32_t headerLength = 0;
    std::uint16_t format = 0, numTracks = 0, timeFormat = 0;

    if (chunk != fourCC ("MThd") || ! file.read32 (headerLength) || ! file.read16 (format)
        || ! file.read16 (numTracks) || ! file.read16 (timeFormat))
        return std::nullopt;

    juce::int64 events = 0;

    for (int track = 0; track < (int) (std::int16_t) numTracks; ++track)
    {
        std::uint32_t type = 0, length = 0;

        // The whole chunk must lie within the bytes; the track reader and the jump to the next
        // chunk both rely on this.
        if (! file.read32 (type) || ! file.read32 (length) || ! file.has (length))
            return std::nullopt;

        // The reader gets this chunk's bytes only, so a damaged track cannot run into the next
        // one. A chunk of another type is passed over but still uses up one of the header's
        // tracks.
        if (type == fourCC ("MTrk"))
            events += countTrackEvents ({ file.data + file.pos, length });

        file.pos += length;
    }

    return events;
}

std::optional<MidiFileImport::Converted> MidiFileImport::convert (const juce::File& file, double sampleRate, int channel,
                                                                   juce::int64 maxLength)
{
    // The size is checked before loading, so an oversized file never gets into memory.
    if (! file.existsAsFile() || file.getSize() > maxFileBytes)
        return std::nullopt;

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return std::nullopt;

    return convert (bytes, sampleRate, channel, maxLength);
}

std::optional<MidiFileImport::Converted> MidiFileImport::convert (const juce::MemoryBlock& bytes, double sampleRate, int channel,
                                                                   juce::int64 maxLength)
{
    // Written as a negated comparison so that a NaN sample rate is refused too.
    if ((juce::int64) bytes.getSize() > maxFileBytes || ! (sampleRate > 0.0))
        return std::nullopt;

    // Counted first: parsing allocates per event, so a file of tens of
    // millions of tiny events would take the memory before it could be refused.
    const auto events = countEvents (bytes);

    if (! events.has_value() || *events > maxEvents)
        return std::nullopt;

    // The stream reads the caller's bytes in place, without a copy.
    juce::MemoryInputStream stream (bytes, false);
    juce::MidiFile midi;

    // Note-offs need no pairing here: the region keeps the messages as they are.
    if (! midi.readFrom (stream, false))
        return std::nullopt;

    Converted converted;
    converted.numTracks = midi.getNumTracks();

    // A file without tracks is a valid, empty result, returned before its time format is looked
    // at.
    if (converted.numTracks == 0)
        return converted;

    const auto perSecond = ticksPerSecond (midi.getTimeFormat());

    if (! (perSecond > 0.0))
        return std::nullopt;

    // Tracks play side by side, so the length comes from the latest end, not from a sum. Messages
    // dropped later still count: a last tick of 1920 at 960 ticks per second is 2 seconds, or
    // 88200 samples at 44100 Hz.
    double lastTick = 0.0;

    for (int t = 0; t < converted.numTracks; ++t)
        if (auto* track = midi.getTrack (t); track != nullptr && track->getNumEvents() > 0)
            lastTick = juce::jmax (lastTick, track->getEndTime());

    // Lengths and times that a region cannot hold are refused, never wrapped.
    const double lengthInSamples = juce::jmax (sampleRate, lastTick / perSecond * sampleRate);
    // Capped at the int range because the event times below are cast to int; none lies beyond the
    // length, so passing this check makes those casts fit.
    const auto limit = (double) juce::jmin (maxLength, (juce::int64) std::numeric_limits<int>::max());

    if (! (lengthInSamples <= limit))
        return std::nullopt;

    converted.length = (juce::int64) lengthInSamples;
    channel = juce::jlimit (1, 16, channel);
    // The count includes events that the filter below drops, so some of this room may stay unused.
    converted.events.reserve ((size_t) *events);

    // Events are appended track by track, so the list as a whole is not in time order.
    for (int t = 0; t < converted.numTracks; ++t)
    {
        auto* track = midi.getTrack (t);

        if (track == nullptr)
            continue;

        for (auto* holder : *track)
        {
            if (holder == nullptr)
                continue;

            const auto& message = holder->message;

            if (! (message.isNoteOnOrOff() || message.isController() || message.isPitchWheel()))
                continue;

            // Rounds down to a whole sample: tick 1 at 960 ticks per second and 44100 Hz is 45.9,
            // stored as 45.
            const auto time = (int) (message.getTimeStamp() / perSecond * sampleRate);
            auto converted3 = convertedMessage (message, channel);
            converted3.setTimeStamp ((double) time);
            converted.events.push_back (converted3);
        }
    }

    return converted;
}
