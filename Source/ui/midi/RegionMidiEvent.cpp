/*
 * Formats one MIDI message as the texts of a table row. The constructor reads the status byte,
 * whose upper four bits select which data bytes go into noteText and valueText; message kinds
 * without a branch leave both empty. The byte helpers return 0 beyond the message's end, so short
 * messages need no special case.
 */
#include "ui/midi/RegionMidiEvent.h"

namespace
{
int status (const juce::MidiMessage& m) { return m.getRawDataSize() > 0 ? m.getRawData()[0] : 0; }
int byteAt (const juce::MidiMessage& m, int i) { return m.getRawDataSize() > i ? m.getRawData()[i] : 0; }
} // namespace

juce::String RegionMidiEvent::noteName (int noteNumber)
{
    return juce::MidiMessage::getMidiNoteName (noteNumber, true, true, 4);
}

juce::String RegionMidiEvent::typeOf (const juce::MidiMessage& m)
{
    const int s = status (m), kind = s & 0xF0;

    // Tested before the next line, which takes the remaining 0x90 messages, those with velocity 0,
    // as note-offs.
    if (kind == 0x90 && byteAt (m, 2) > 0)  return "Note On";
    if (kind == 0x80 || kind == 0x90)       return "Note Off";
    if (kind == 0xB0)                       return "CC";
    if (kind == 0xE0)                       return "Pitch Bend";
    if (kind == 0xC0)                       return "Program Change";
    if (kind == 0xA0)                       return "Aftertouch";
    // Compares the whole byte, since system messages share the upper bits 0xF0 and differ in the
    // lower ones.
    if (s == 0xF8)                          return "Clock";
    return "Other";
}

juce::String RegionMidiEvent::rawHexOf (const juce::MidiMessage& m)
{
    juce::StringArray bytes;

    for (int i = 0; i < m.getRawDataSize(); ++i)
        bytes.add (juce::String::toHexString (m.getRawData()[i]).paddedLeft ('0', 2));

    return bytes.joinIntoString (" ");
}

RegionMidiEvent::RegionMidiEvent (RegionEvents::Id id, const juce::MidiMessage& m, int position, double sampleRate)
    : message (id), samplePosition (position)
{
    const int s = status (m), kind = s & 0xF0;
    // System messages carry no channel and show 0; 0x93 shows 4.
    channelText = juce::String (s < 0xF0 ? (s & 0x0F) + 1 : 0);
    typeText = typeOf (m);

    if (kind == 0x80 || kind == 0x90)
    {
        noteText = noteName (byteAt (m, 1));
        valueText = juce::String (byteAt (m, 2));
    }
    else if (kind == 0xB0)
    {
        noteText = juce::String (byteAt (m, 1));
        valueText = juce::String (byteAt (m, 2));
    }
    else if (kind == 0xE0)
    {
        // Two seven-bit halves, the low one first in the message: bytes 0 and 64 give 64 * 128 + 0
        // = 8192, the centre position.
        noteText = juce::String (byteAt (m, 2) * 128 + byteAt (m, 1));
    }
    else if (kind == 0xC0)
    {
        noteText = juce::String (byteAt (m, 1));
    }
    else if (kind == 0xA0)
    {
        noteText = juce::String (byteAt (m, 2));
    }

    rawHexText = rawHexOf (m);
    // 66150 at 44100 Hz reads "66150 (1.500s)"; a rate of 0 or less shows zero seconds instead of
    // dividing.
    timeText = juce::String (position) + " (" + juce::String (sampleRate > 0.0 ? position / sampleRate : 0.0, 3) + "s)";
}
