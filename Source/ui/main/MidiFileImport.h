#pragma once

#include "project/MidiRegion.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

/** Turns a standard MIDI file into the events of one MIDI region: every
    track and channel merged onto one channel, note-on, note-off, controller
    and pitch-wheel messages only, times in samples at a fixed 120 beats per
    minute (ticks per quarter note) or at the file's frame rate (time-code).

    Files come from anyone, so the reading is bounded: a file larger than
    maxFileBytes or holding more than maxEvents events is refused before it is
    parsed, and so is one whose time format gives no ticks per second or whose
    length does not fit a region. Any thread; no state. */
class MidiFileImport
{
public:
    struct Converted
    {
        int numTracks = 0;
        /** Samples from the region's start to the last event, at least one second; 0 without tracks. */
        juce::int64 length = 0;
        /** Three-byte messages, time stamps in samples from the region's start. */
        MidiRegion::Messages events;
    };

    static constexpr juce::int64 maxFileBytes = 32 * 1024 * 1024;
    static constexpr int maxEvents = 1 << 20;

    /** The file converted for a region on channel (clamped to 1..16) at
        sampleRate, whose length may be at most maxLength samples; nothing
        when it cannot be read or is refused. */
    static std::optional<Converted> convert (const juce::File& file, double sampleRate, int channel, juce::int64 maxLength);

    /** The same for the file's bytes. */
    static std::optional<Converted> convert (const juce::MemoryBlock& bytes, double sampleRate, int channel, juce::int64 maxLength);

    /** Ticks per second of a file's time format; 0 when it gives none. */
    static double ticksPerSecond (short timeFormat) noexcept;

    /** The number of events in the tracks of a file's bytes, counted without
        parsing them into messages; nothing when the chunks do not fit the bytes. */
    static std::optional<juce::int64> countEvents (const juce::MemoryBlock& bytes);
};
