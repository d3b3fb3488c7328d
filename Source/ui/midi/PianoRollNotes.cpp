/*
 * Edits the notes of a MIDI region as pairs of note-on and note-off events held in the shared
 * event list. An edit syncs that list, finds its notes by id, changes them and then commits.
 * Delete, cut, paste and duplicate also push an undo entry holding copies of the messages, so it
 * still works once the events have gone. Copy turns the selection into clipboard notes with
 * relative starts, which paste places at a new time. The selection is a set of ids that can
 * outlive their events, so it is filtered before use.
 */
#include "ui/midi/PianoRollNotes.h"

#include <cmath>
#include <limits>

namespace
{
// Builds the message from raw bytes, so a velocity of 0 stays as given in either kind. The
// timestamp is in samples on the region's time line.
juce::MidiMessage makeNote (bool on, int channel, int noteNumber, int velocity, double time)
{
    // The low four bits of the status byte hold the channel counted from 0: a note-on for channel
    // 3 becomes 0x90 | 2 = 0x92.
    const int status = (on ? 0x90 : 0x80) | (juce::jlimit (1, 16, channel) - 1);
    return juce::MidiMessage (status, noteNumber & 0x7F, juce::jlimit (0, 127, velocity), time);
}
} // namespace

PianoRollNotes::PianoRollNotes (MidiRegion* region, double rate)
    : events (region), sampleRate (rate)
{
}

double PianoRollNotes::roundToMultiple (double value, double step) noexcept
{
    // With a step of 6000, 7000 goes to 6000 and 9000, exactly halfway, to 12000. The test for 0
    // avoids a division that would give infinity or NaN.
    return step != 0.0 ? std::round (value / step) * step : value;
}

PianoRollNotes::Id PianoRollNotes::findNoteOffForNoteOn (Id noteOn)
{
    if (! hasRegion())
        return 0;

    events.sync();
    return events.findNoteOff (noteOn);
}

// Returns a copy, so callers can erase events or clear the selection while they walk it. The set
// keeps ids sorted, so they come in ascending id order, not in order of time.
std::vector<PianoRollNotes::Id> PianoRollNotes::liveSelection()
{
    events.sync();
    std::vector<Id> live;

    for (auto id : selectedNotes)
        if (auto* m = events.find (id); m != nullptr && RegionEvents::isNoteOn (*m))
            live.push_back (id);

    return live;
}

// Tests presence alone, whereas liveSelection() also requires a note-on and leaves the set as it
// is.
void PianoRollNotes::pruneSelection()
{
    events.sync();

    // erase() returns the iterator after the removed one. Advancing an erased iterator would be
    // undefined, so each pass either steps or erases.
    for (auto it = selectedNotes.begin(); it != selectedNotes.end();)
        it = events.contains (*it) ? std::next (it) : selectedNotes.erase (it);
}

//==============================================================================
PianoRollNotes::Id PianoRollNotes::addNotePairUncommitted (int noteNumber, double start, double length, int velocity, int channel)
{
    if (! hasRegion())
        return 0;

    events.sync();

    if (snapEnabled)
    {
        // Length snaps to quarter beats whatever the grid size, and start snaps to the grid. At
        // 120 bpm and 48000 Hz a beat is 24000 samples and the length unit 6000: a length of 2000
        // rounds to 0 and is raised to 1500, a quarter of the unit.
        const double quarterBeat = 0.25 * beatLength();
        length = juce::jmax (roundToMultiple (length, quarterBeat), 0.25 * quarterBeat);
        start = roundToMultiple (start, gridStep());
    }

    // Applies with snap off too, and after snapping, so a fast tempo can't push a note below 10
    // ms: 480 samples at 48000 Hz.
    length = juce::jmax (length, 0.01 * sampleRate);

    // The velocity is taken as a byte, then limited (300 reads as 44).
    const int velocityByte = juce::jmin (127, (int) (juce::uint8) velocity);
    const int ch = channel <= 0 ? 1 : juce::jmin (channel, 16);
    const auto onId = events.append (makeNote (true, ch, noteNumber, velocityByte, start));
    events.append (makeNote (false, ch, noteNumber, 0, start + length));
    // Sorting moves events within the list, but onId names the event and not its place, so it can
    // still be returned.
    events.sortByTime();
    return onId;
}

// An id of 0 means nothing was added, so there is nothing to commit.
PianoRollNotes::Id PianoRollNotes::addNotePair (int noteNumber, double start, double length, int velocity, int channel)
{
    const auto id = addNotePairUncommitted (noteNumber, start, length, velocity, channel);

    if (id != 0)
        events.commit();

    return id;
}

void PianoRollNotes::deleteNotePair (Id noteOn)
{
    if (! hasRegion())
        return;

    events.sync();
    const auto* on = events.find (noteOn);

    if (on == nullptr)
        return;

    // The note-off has to be looked up while the note-on is still in the list, since pairing
    // starts from it.
    const auto offId = events.findNoteOff (noteOn);

    if (offId != 0)
    {
        // Both messages are copied here because on points into the list and the removals below
        // would leave it dangling. The closures capture this record by value.
        const RecordedNote note { noteOn, offId, *on, *events.find (offId) };

        history.push ("Delete Note",
            [this, note] { restoreNotes ({ note }); },
            [this, note]
            {
                if (! hasRegion())
                    return;

                events.sync();
                // Redo looks the note up by number, channel and exact timestamp instead of by id.
                // Velocity plays no part in the match.
                const auto matches = [&note] (const juce::MidiMessage& m, const juce::MidiMessage& recorded)
                {
                    return m.getNoteNumber() == recorded.getNoteNumber() && m.getChannel() == recorded.getChannel()
                        && m.getTimeStamp() == recorded.getTimeStamp();
                };

                for (const auto& e : events.getEvents())
                    if (RegionEvents::isNoteOn (e.message) && matches (e.message, note.on))
                    {
                        // The loop must stop here, as removing an event changes the list being
                        // walked. One note-on goes at most, and the loop below does the same for
                        // the note-off.
                        events.remove (e.id);
                        break;
                    }

                for (const auto& e : events.getEvents())
                    if (RegionEvents::isNoteOff (e.message) && matches (e.message, note.off))
                    {
                        events.remove (e.id);
                        break;
                    }

                events.commit();
            });
    }

    // The id leaves the selection along with its note, so the set holds no id for an event that is
    // gone.
    selectedNotes.erase (noteOn);
    events.remove (noteOn);

    if (offId != 0)
        events.remove (offId);

    events.commit();
}

//==============================================================================
void PianoRollNotes::selectAll()
{
    selectedNotes.clear();

    if (! hasRegion())
        return;

    events.sync();

    for (const auto& e : events.getEvents())
        if (RegionEvents::isNoteOn (e.message))
            selectedNotes.insert (e.id);
}

void PianoRollNotes::copySelected()
{
    const auto selection = liveSelection();

    if (selection.empty())
        return;

    // Cleared after the test for an empty selection, so copying with nothing selected keeps the
    // previous clipboard.
    clipboard.clear();
    clipboardStart = std::numeric_limits<double>::max();

    // Offsets count from the earliest selected start: notes at 12000 and 18000 are stored with
    // offsets 0 and 6000, which keeps their spacing when pasted.
    for (auto id : selection)
        clipboardStart = juce::jmin (clipboardStart, events.find (id)->getTimeStamp());

    const auto pairs = events.pairAll();

    for (auto id : selection)
    {
        const auto& on = *events.find (id);
        const auto off = pairs.find (id);
        // A note-on without a note-off gets length 0 and is dropped by the test below, which keeps
        // clipboard lengths above 0.
        const double length = off != pairs.end() ? events.find (off->second)->getTimeStamp() - on.getTimeStamp() : 0.0;

        if (length > 0.0)
            clipboard.push_back ({ on.getNoteNumber(), on.getTimeStamp() - clipboardStart, length, on.getVelocity(), on.getChannel() });
    }
}

// Holds copies of both messages, ready for an undo closure. Selected note-ons without a paired
// note-off are left out.
std::vector<PianoRollNotes::RecordedNote> PianoRollNotes::recordSelectedNotes()
{
    std::vector<RecordedNote> notes;
    const auto pairs = events.pairAll();

    for (auto id : liveSelection())
        if (const auto off = pairs.find (id); off != pairs.end())
            notes.push_back ({ id, off->second, *events.find (id), *events.find (off->second) });

    return notes;
}

void PianoRollNotes::restoreNotes (const std::vector<RecordedNote>& notes)
{
    if (! hasRegion())
        return;

    events.sync();

    // The notes come back under their ids, so older entries find them again.
    for (const auto& note : notes)
    {
        events.restore (note.onId, note.on);
        events.restore (note.offId, note.off);
    }

    events.commit();
}

bool PianoRollNotes::cutSelected()
{
    const auto selection = liveSelection();

    if (selection.empty())
        return false;

    copySelected();
    // Recorded before the removal below, while the ids still lead to their messages.
    const auto recorded = recordSelectedNotes();

    history.push ("Cut Notes",
        [this, recorded] { restoreNotes (recorded); },
        [this, recorded]
        {
            if (! hasRegion())
                return;

            events.sync();

            for (const auto& note : recorded)
            {
                const int number = note.on.getNoteNumber();
                const double onTime = note.on.getTimeStamp(), offTime = note.off.getTimeStamp();

                // The match is by note number and by time to within less than one sample: for a
                // note-on recorded at 12000, 12000.5 matches and 12001 does not. Note-ons are
                // compared with the recorded start, note-offs with the recorded end.
                events.removeIf ([&] (const juce::MidiMessage& m)
                {
                    if (m.getNoteNumber() != number)
                        return false;

                    if (RegionEvents::isNoteOn (m))
                        return std::abs (m.getTimeStamp() - onTime) < 1.0;

                    return RegionEvents::isNoteOff (m) && std::abs (m.getTimeStamp() - offTime) < 1.0;
                });
            }

            events.commit();
        });

    // Note-offs are found before anything goes.
    const auto pairs = events.pairAll();
    std::vector<Id> doomed (selection);

    for (auto id : selection)
        if (const auto off = pairs.find (id); off != pairs.end())
            doomed.push_back (off->second);

    for (auto id : doomed)
        events.remove (id);

    selectedNotes.clear();
    events.commit();
    return true;
}

// Call it after the notes are appended and while they are all in the list: the lookup of each id
// is dereferenced without a test.
void PianoRollNotes::pushAppendedNotes (const juce::String& name, std::vector<Id> appended)
{
    // Shared by both functions: undo keeps what the notes are when they go, redo brings that back.
    auto kept = std::make_shared<std::vector<RegionEvents::Event>>();

    for (auto id : appended)
        kept->push_back ({ id, *events.find (id) });

    history.push (name,
        [this, kept]
        {
            if (! hasRegion())
                return;

            events.sync();

            for (auto& e : *kept)
                if (auto* current = events.find (e.id))
                {
                    // The message is refreshed before removal, so a pasted note that was moved
                    // later returns at its moved place on redo. An event already gone keeps the
                    // message recorded last.
                    e.message = *current;
                    events.remove (e.id);
                }

            events.commit();
        },
        [this, kept]
        {
            if (! hasRegion())
                return;

            events.sync();

            // Events still present are skipped, so redo adds no second copy. The id that restore()
            // returns is stored, because the next undo searches by it.
            for (auto& e : *kept)
                if (! events.contains (e.id))
                    e.id = events.restore (e.id, e.message);

            events.commit();
        });
}

bool PianoRollNotes::pasteAtPosition (double time)
{
    if (clipboard.empty() || ! hasRegion())
        return false;

    events.sync();
    std::vector<Id> pasted;

    for (const auto& note : clipboard)
    {
        // Offsets 0 and 6000 pasted at 48000 land at 48000 and 54000. The grid is not applied
        // here, so a caller wanting snapped notes must pass a snapped time.
        const double start = time + note.startOffset;
        pasted.push_back (events.append (makeNote (true, note.channel, note.noteNumber, note.velocity, start)));
        pasted.push_back (events.append (makeNote (false, note.channel, note.noteNumber, 0, start + note.length)));
    }

    pushAppendedNotes ("Paste Notes", std::move (pasted));
    events.commit();
    return true;
}

bool PianoRollNotes::duplicateSelected()
{
    const auto recorded = recordSelectedNotes();

    if (liveSelection().empty())
        return false;

    // Starting from the two extremes lets the first recorded note set both bounds.
    double first = std::numeric_limits<double>::max(), last = std::numeric_limits<double>::lowest();

    for (const auto& note : recorded)
    {
        first = juce::jmin (first, note.on.getTimeStamp());
        last = juce::jmax (last, note.off.getTimeStamp());
    }

    // The span runs from the earliest start to the latest end, so the copies follow without
    // overlap. Notes at 12000 to 18000 and 15000 to 24000 give 12000, and the first copy starts at
    // 24000.
    const double span = last - first;
    std::vector<Id> copies;

    for (const auto& note : recorded)
    {
        // Copying the message with a new time keeps its number, velocity and channel.
        copies.push_back (events.append (note.on.withTimeStamp (note.on.getTimeStamp() + span)));
        copies.push_back (events.append (note.off.withTimeStamp (note.off.getTimeStamp() + span)));
    }

    pushAppendedNotes ("Duplicate Notes", std::move (copies));
    events.commit();
    return true;
}
