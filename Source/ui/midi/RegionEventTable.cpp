/*
 * Turns a region's messages into filtered, sorted rows and carries cell edits back to the region.
 * Reading runs from refresh through RegionEvents::sync into rows. A cell edit or a deletion goes
 * the other way: sync, look the message up by the row's id, change the working copy, commit,
 * refresh. Row numbers refer to rows as last built, so a refresh can make a caller's numbers
 * stale. The test note and quantizing call the region directly and rely on the refresh after them
 * to bring the result into the working copy.
 */
#include "ui/midi/RegionEventTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
int statusOf (const juce::MidiMessage& m) { return m.getRawDataSize() > 0 ? m.getRawData()[0] : 0; }
int byteOf (const juce::MidiMessage& m, int i) { return m.getRawDataSize() > i ? m.getRawData()[i] : 0; }
bool isNoteMessage (int status) { return status >= 0x80 && status <= 0x9F; }
bool isController (int status) { return (status & 0xF0) == 0xB0; }

/** A note message rebuilt with new bytes: a note-on stays one, anything else becomes a note-off. */
juce::MidiMessage rebuiltNote (const juce::MidiMessage& m, int noteNumber, int velocity)
{
    const int status = statusOf (m);
    // Judged by the old bytes, not by the new velocity: 0x93 60 100 set to velocity 0 keeps status
    // 0x93, and the next change to it finds velocity 0 and writes 0x83.
    const bool sounding = (status & 0xF0) == 0x90 && byteOf (m, 2) > 0;
    return juce::MidiMessage ((sounding ? 0x90 : 0x80) | (status & 0x0F), noteNumber, juce::jmin (127, velocity), m.getTimeStamp());
}

// Builds a new message from a copy of the bytes, with the old time stamp; index must lie within
// the message.
juce::MidiMessage withByte (const juce::MidiMessage& m, int index, int value)
{
    std::vector<juce::uint8> bytes (m.getRawData(), m.getRawData() + m.getRawDataSize());
    bytes[(size_t) index] = (juce::uint8) value;
    return juce::MidiMessage (bytes.data(), (int) bytes.size(), m.getTimeStamp());
}
} // namespace

RegionEventTable::RegionEventTable (MidiRegion* region, double rate)
    : events (region), sampleRate (rate)
{
}

bool RegionEventTable::passes (int filterId, const juce::MidiMessage& m)
{
    const int status = statusOf (m);
    // A note-on with velocity 0 counts as a note-off: 0x90 60 0 passes noteOffOnly and fails
    // noteOnOnly.
    const bool noteOn = (status & 0xF0) == 0x90 && byteOf (m, 2) > 0;

    switch (filterId)
    {
        case notesOnly:       return isNoteMessage (status);
        case controllersOnly: return isController (status);
        case noteOnOnly:      return noteOn;
        case noteOffOnly:     return isNoteMessage (status) && ! noteOn;
        default:              return true;
    }
}

bool RegionEventTable::isOutOfDate() const
{
    auto* region = getRegion();

    // Without a region the rows are outdated only if they were built from one; the next refresh
    // clears builtWithRegion.
    if (region == nullptr)
        return builtWithRegion;

    return region->getPlayableMessages() != builtFrom;
}

void RegionEventTable::refresh()
{
    rows.clear();
    auto* region = getRegion();
    builtWithRegion = region != nullptr;

    if (region == nullptr)
        return;

    // Syncing first makes sure that the ids put into the rows exist in the working copy when an
    // edit looks them up.
    events.sync();
    builtFrom = region->getPlayableMessages();

    // The cast drops the fraction: a message at 99.7 is shown and sorted as 99.
    for (const auto& e : events.getEvents())
        if (passes (filterId, e.message))
            rows.emplace_back (e.id, e.message, (int) e.message.getTimeStamp(), sampleRate);

    // Stable, so messages on the same whole sample keep the region's order.
    std::stable_sort (rows.begin(), rows.end(), [] (const RegionMidiEvent& a, const RegionMidiEvent& b) { return a.samplePosition < b.samplePosition; });
    summary = "Total: " + juce::String (events.size()) + " | Shown: " + juce::String ((int) rows.size()) + " | Region: " + region->name;
}

void RegionEventTable::deleteRows (const std::vector<int>& rowNumbers)
{
    if (getRegion() == nullptr)
        return refresh();

    events.sync();
    bool removed = false;

    // remove stands left of the || because the other order would skip it after the first success.
    // The rows are not rebuilt during the loop, so the numbers stay valid while events shrinks; a
    // row listed twice finds no event the second time.
    for (int row : rowNumbers)
        if (juce::isPositiveAndBelow (row, (int) rows.size()))
            removed = events.remove (rows[(size_t) row].message) || removed;

    if (removed)
        events.commit();

    refresh();
}

juce::String RegionEventTable::textForEditing (int row, int column) const
{
    if (! juce::isPositiveAndBelow (row, (int) rows.size()))
        return {};

    const auto& r = rows[(size_t) row];
    const auto* m = events.find (r.message);
    // Only notes and controllers offer their data bytes, the same messages whose bytes applyEdit
    // changes; a pitch bend gives an empty text.
    const bool noteOrController = m != nullptr && (isNoteMessage (statusOf (*m)) || isController (statusOf (*m)));

    switch (column)
    {
        case positionColumn: return juce::String (r.samplePosition);
        case channelColumn:  return r.channelText;
        case noteColumn:     return noteOrController ? juce::String (byteOf (*m, 1)) : juce::String();
        case valueColumn:    return noteOrController ? juce::String (byteOf (*m, 2)) : juce::String();
        default:             return {};
    }
}

int RegionEventTable::atoiValue (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    juce::int64 value = 0;

    while (*p >= '0' && *p <= '9')
    {
        // Capped at one above the int maximum, so long input cannot overflow and the int minimum
        // can still be reached after negation: "99999999999" gives 2147483647, "-2147483648" gives
        // itself.
        value = juce::jmin ((juce::int64) std::numeric_limits<int>::max() + 1, value * 10 + (*p - '0'));
        ++p;
    }

    value = negative ? -value : value;
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(), value);
}

bool RegionEventTable::applyEdit (int row, int column, const juce::String& text)
{
    if (! juce::isPositiveAndBelow (row, (int) rows.size()) || getRegion() == nullptr)
        return false;

    // Must come before find: taking in a changed list replaces the vector that the returned
    // pointer points into.
    events.sync();
    auto* m = events.find (rows[(size_t) row].message);

    // The message went since the rows were built: nothing of it is left to edit.
    if (m == nullptr)
        return false;

    const int value = atoiValue (text);
    const int status = statusOf (*m);
    bool changed = false;

    switch (column)
    {
        case positionColumn:
            // Compared with the truncated position of the row, so confirming 99 on a message at
            // 99.7 leaves its fraction alone.
            if (value != rows[(size_t) row].samplePosition)
            {
                m->setTimeStamp ((double) value);
                changed = true;
            }
            break;

        case channelColumn:
        {
            const int channel = juce::jlimit (1, 16, value);

            // The low four bits of a channel message hold the channel minus one: typing 10 on 0x93
            // gives 0x99.
            if (status < 0xF0 && (status & 0x0F) + 1 != channel)
                *m = withByte (*m, 0, (status & 0xF0) | (channel - 1));

            changed = status >= 0xF0 || (status & 0x0F) + 1 != channel;
            break;
        }

        case noteColumn:
        case valueColumn:
        {
            // Data bytes have seven bits; a larger value would set the top bit, which marks a
            // status byte.
            const int clamped = juce::jlimit (0, 127, value);
            const int index = column == noteColumn ? 1 : 2;

            if ((isNoteMessage (status) || isController (status)) && byteOf (*m, index) != clamped)
            {
                if (isNoteMessage (status))
                    *m = column == noteColumn ? rebuiltNote (*m, clamped, byteOf (*m, 2)) : rebuiltNote (*m, byteOf (*m, 1), clamped);
                else
                    *m = withByte (*m, index, clamped);

                changed = true;
            }
            break;
        }

        default:
            break;
    }

    if (changed)
    {
        // The commit hands the edit to the region; refresh alone would show it in the rows without
        // the region having it.
        events.commit();
        refresh();
    }

    return changed;
}

void RegionEventTable::addTestNote()
{
    auto* region = getRegion();

    if (region == nullptr)
        return;

    // addMessage takes arrangement positions: the region's start is its first visible sample.
    const auto start = region->getStartPosition();
    region->addMessage (juce::MidiMessage (0x90, 60, 127), 0.0, start);
    region->addMessage (juce::MidiMessage (0x80, 60, 127), 0.0, start + 1000);
    refresh();
}

void RegionEventTable::quantizeTo (int noteValueItem, double tempo)
{
    auto* region = getRegion();

    // The range check also keeps the shift below between 0 and 3 and the division by tempo
    // defined.
    if (region == nullptr || noteValueItem < 1 || noteValueItem > 4 || tempo <= 0.0)
        return refresh();

    const double quarter = 60.0 / tempo * sampleRate;
    // The grid in whole samples: at 120 BPM and 44100 Hz a quarter is 22050, so item 3 divides by
    // 4 and 5512.5 rounds to 5513.
    region->quantize ((int) std::round (quarter / (double) (1 << (noteValueItem - 1))));
    refresh();
}
