#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

namespace RIF1
{
    /** Adds events to a MidiBuffer without ever growing it past the storage
        reserved for it, so the audio thread does not allocate. A slice of the
        room is kept for note-offs: new notes and passed-through messages stop
        before it is touched, so every note that was switched on can still be
        switched off. Audio thread. */
    class BoundedMidiWriter
    {
    public:
        /** Each event costs its time stamp, its size field and its bytes. */
        static constexpr int eventOverhead = (int) (sizeof (juce::int32) + sizeof (juce::uint16));
        static constexpr int shortEventBytes = eventOverhead + 3;
        /** Room kept for note-offs: one per MIDI note number, twice over. */
        static constexpr int noteOffReserveBytes = 256 * shortEventBytes;
        static constexpr int unbounded = std::numeric_limits<int>::max();

        /** capacityBytes: what the buffer's storage holds; unbounded when it is not known. */
        BoundedMidiWriter (juce::MidiBuffer& target, int capacityBytes) noexcept
            : buffer (target), capacity (capacityBytes) {}

        /** A note-off (channel 1 unless told otherwise); uses the reserved room. */
        bool noteOff (int note, int offset, int channel = 1) noexcept
        {
            if (! fits (shortEventBytes))
                return false;
            const juce::uint8 bytes[] { (juce::uint8) (0x80 | ((channel - 1) & 0x0f)), (juce::uint8) note, 0 };
            return add (bytes, 3, offset);
        }

        /** True when a note-on (with the note-off that may precede it) still leaves the reserve. */
        bool hasRoomForNote() const noexcept
        {
            return fits (2 * shortEventBytes + noteOffReserveBytes);
        }

        /** A note-on on channel 1, when there is room for it outside the reserve. */
        bool noteOn (int note, int velocity, int offset) noexcept
        {
            if (! fits (shortEventBytes + noteOffReserveBytes))
                return false;
            const juce::uint8 bytes[] { 0x90, (juce::uint8) note, (juce::uint8) velocity };
            return add (bytes, 3, offset);
        }

        /** Copies a message of the input, when there is room for it outside the reserve. */
        bool passThrough (const juce::uint8* data, int numBytes, int offset) noexcept
        {
            if (! fits (eventOverhead + numBytes + noteOffReserveBytes))
                return false;
            return add (data, numBytes, offset);
        }

        int getBytesUsed() const noexcept { return used; }

    private:
        bool fits (int bytes) const noexcept
        {
            return capacity == unbounded || used <= capacity - bytes;
        }

        bool add (const juce::uint8* data, int numBytes, int offset) noexcept
        {
            if (! buffer.addEvent (data, numBytes, offset))
                return false;
            used += eventOverhead + numBytes;
            return true;
        }

        juce::MidiBuffer& buffer;
        int capacity;
        int used = 0;
    };
}
