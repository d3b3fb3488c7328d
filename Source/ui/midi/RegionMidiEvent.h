#pragma once

#include "ui/midi/RegionEvents.h"

/** One row of the event table: the id of a region's message and the texts
    the table shows for it, computed once when the list is rebuilt. */
struct RegionMidiEvent
{
    RegionMidiEvent (RegionEvents::Id id, const juce::MidiMessage& message, int samplePosition, double sampleRate);

    RegionEvents::Id message = 0;
    int samplePosition = 0;
    juce::String channelText, typeText, noteText, valueText, rawHexText, timeText;

    /** "Note On", "Note Off", "CC", "Pitch Bend", "Program Change", "Aftertouch", "Clock" or "Other". */
    static juce::String typeOf (const juce::MidiMessage& message);
    /** Every byte as two lower-case hex digits, separated by blanks. */
    static juce::String rawHexOf (const juce::MidiMessage& message);
    /** Sharps and octave number, middle C (60) as C4. */
    static juce::String noteName (int noteNumber);
};
