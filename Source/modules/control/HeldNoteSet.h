#pragma once

#include <bitset>
#include <cstddef>
#include <set>

/** The notes a live MIDI module holds down. MIDI's own notes (0 to 127) are
    bits, so holding and releasing one never allocates: a live note-on reaches
    every gate of the patch. A note outside MIDI's range (a caller's own
    number) is still held, in an ordinary set. */
class HeldNoteSet
{
public:
    /** Holds note; holding it again changes nothing. */
    void insert (int note)
    {
        if (isMidiNote (note))
        {
            if (! midiNotes.test ((size_t) note))
            {
                midiNotes.set ((size_t) note);
                ++numHeldMidiNotes;
            }
        }
        else
        {
            otherNotes.insert (note);
        }
    }

    /** Releases note; releasing one not held changes nothing. */
    void erase (int note)
    {
        if (isMidiNote (note))
        {
            if (midiNotes.test ((size_t) note))
            {
                midiNotes.reset ((size_t) note);
                --numHeldMidiNotes;
            }
        }
        else
        {
            otherNotes.erase (note);
        }
    }

    bool contains (int note) const
    {
        return isMidiNote (note) ? midiNotes.test ((size_t) note) : otherNotes.count (note) > 0;
    }

    size_t size() const noexcept { return numHeldMidiNotes + otherNotes.size(); }
    bool empty() const noexcept { return size() == 0; }

private:
    static constexpr int midiNoteRange = 128;
    static constexpr bool isMidiNote (int note) noexcept { return note >= 0 && note < midiNoteRange; }

    std::bitset<midiNoteRange> midiNotes;
    size_t numHeldMidiNotes = 0;
    std::set<int> otherNotes;
};
