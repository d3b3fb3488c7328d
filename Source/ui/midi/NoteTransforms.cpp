/*
 * Edits the region's messages in place. An operation checks its preconditions, gets the selected
 * messages, works out new values from the old ones, writes them and ends with commit(). Ids name
 * messages beyond a single call, as in the undo records of move(), while message pointers serve
 * only within one operation. A result of false means that nothing was written.
 */
#include "ui/midi/NoteTransforms.h"

#include <cmath>
#include <limits>

namespace NoteTransforms
{
namespace
{
    struct SelectedNote
    {
        RegionEvents::Id on, off;
        juce::MidiMessage* onMessage;
        juce::MidiMessage* offMessage;
    };

    /** The selected notes with a note-off, in selection order, paired once. */
    std::vector<SelectedNote> selectedPairs (PianoRollNotes& notes)
    {
        std::vector<SelectedNote> result;
        const auto selection = notes.liveSelection();
        const auto pairs = notes.events.pairAll();

        for (auto id : selection)
            if (const auto off = pairs.find (id); off != pairs.end())
                result.push_back ({ id, off->second, nullptr, nullptr });

        // Pointers last: nothing is added or removed from here on.
        for (auto& n : result)
        {
            n.onMessage = notes.events.find (n.on);
            n.offMessage = notes.events.find (n.off);
        }

        return result;
    }

    void setTimes (const SelectedNote& n, double start, double end)
    {
        n.onMessage->setTimeStamp (start);
        n.offMessage->setTimeStamp (end);
    }

    void setVelocity (juce::MidiMessage& m, int velocity)
    {
        const auto* d = m.getRawData();
        // The status byte is taken over as it is, which keeps the channel, and the time stamp is
        // passed along, or it would fall back to 0. Both callers limit to 1..127 beforehand, as a
        // note-on with velocity 0 counts as a note-off.
        m = juce::MidiMessage (d[0], d[1], juce::jlimit (0, 127, velocity), m.getTimeStamp());
    }
} // namespace

bool placeNote (RegionEvents& events, RegionEvents::Id on, RegionEvents::Id off, double start, double end, int noteNumber)
{
    auto* onMessage = events.find (on);
    auto* offMessage = events.find (off);

    // Both messages are looked up before either is written, so a note that lost one half is left
    // as it was.
    if (onMessage == nullptr || offMessage == nullptr)
        return false;

    onMessage->setTimeStamp (start);
    offMessage->setTimeStamp (end);
    onMessage->setNoteNumber (noteNumber);
    offMessage->setNoteNumber (noteNumber);
    return true;
}

bool quantize (PianoRollNotes& notes, int division)
{
    if (division <= 0 || ! notes.hasRegion() || notes.liveSelection().empty())
        return false;

    // With beatLength() at 22050 and division 16 the step is 22050 * 4 / 16 = 5512.5, and a start
    // at 6000 goes to 5512.5.
    const double step = notes.beatLength() * 4.0 / division;

    for (const auto& n : selectedPairs (notes))
    {
        const double start = n.onMessage->getTimeStamp();
        const double length = n.offMessage->getTimeStamp() - start;
        const double newStart = PianoRollNotes::roundToMultiple (start, step);
        setTimes (n, newStart, newStart + length);
    }

    notes.events.commit();
    return true;
}

bool humanize (PianoRollNotes& notes, juce::Random& random)
{
    if (! notes.hasRegion() || notes.liveSelection().empty())
        return false;

    // At a beatLength() of 22050 this is 220.5, and nextFloat(), from 0 to just under 1, gives
    // shifts from -220.5 to just under 220.5.
    const double spread = notes.beatLength() * (double) 0.1f * 0.1;

    for (const auto& n : selectedPairs (notes))
    {
        const double start = n.onMessage->getTimeStamp();
        const double length = n.offMessage->getTimeStamp() - start;
        const double newStart = juce::jmax (0.0, start + random.nextFloat() * spread * 2.0 - spread);
        setTimes (n, newStart, newStart + length);

        const int offset = (int) (random.nextFloat() * 20.0f - 10.0f);
        setVelocity (*n.onMessage, juce::jlimit (1, 127, n.onMessage->getVelocity() + offset));
    }

    notes.events.commit();
    return true;
}

bool transpose (PianoRollNotes& notes, int semitones)
{
    if (! notes.hasRegion())
        return false;

    for (const auto& n : selectedPairs (notes))
    {
        // Limiting works note by note: 120 and 127 moved up by 12 both end at 127, and moving them
        // down again gives 115 for both.
        const int number = juce::jlimit (0, 127, n.onMessage->getNoteNumber() + semitones);
        n.onMessage->setNoteNumber (number);
        n.offMessage->setNoteNumber (number);
    }

    notes.events.commit();
    return true;
}

bool stretch (PianoRollNotes& notes, float factor)
{
    const auto selection = notes.liveSelection();

    if (factor <= 0.0f || ! notes.hasRegion() || selection.empty())
        return false;

    // The anchor comes from the whole selection, so a selected note without a note-off counts here
    // although it isn't moved. With anchor 1000 and factor 0.5, a note from 3000 to 4000 becomes
    // 2000 to 2500.
    double anchor = std::numeric_limits<double>::max();

    for (auto id : selection)
        anchor = juce::jmin (anchor, notes.events.find (id)->getTimeStamp());

    for (const auto& n : selectedPairs (notes))
    {
        const double start = n.onMessage->getTimeStamp();
        const double end = n.offMessage->getTimeStamp();
        const double newStart = (start - anchor) * factor + anchor;
        setTimes (n, newStart, (end - start) * factor + newStart);
    }

    notes.events.commit();
    return true;
}

bool move (PianoRollNotes& notes, double dt, int dp)
{
    if (! notes.hasRegion() || notes.liveSelection().empty())
        return false;

    const auto selected = selectedPairs (notes);
    std::vector<PianoRollNotes::NotePositionData> before, after;

    // The old values have to be recorded before the next loop overwrites them; before holds all
    // paired notes, after just those that changed.
    for (const auto& n : selected)
        before.push_back ({ n.on, n.off, n.onMessage->getTimeStamp(), n.offMessage->getTimeStamp(), n.onMessage->getNoteNumber() });

    for (const auto& n : selected)
    {
        const double start = n.onMessage->getTimeStamp(), end = n.offMessage->getTimeStamp();
        const int number = juce::jlimit (0, 127, n.onMessage->getNoteNumber() + dp);
        // The limit at 0 comes before snapping, and each note snaps by itself, so distances
        // between notes can change. With a grid step of 5512.5, a start of 5000 moved by 3000 goes
        // to 8000 and then to 5512.5.
        double s = juce::jmax (0.0, start + dt);

        if (dt != 0.0 && notes.snapEnabled)
            s = PianoRollNotes::roundToMultiple (s, notes.gridStep());

        if (s != start || number != n.onMessage->getNoteNumber())
        {
            placeNote (notes.events, n.on, n.off, s, end - start + s, number);
            after.push_back ({ n.on, n.off, s, end - start + s, number });
        }
    }

    if (after.empty())
        return false;

    // Undo and redo both run through this. The records name messages by id, since pointers may be
    // stale by then, and placeNote() passes over a note that has gone. notes is held by reference
    // and has to outlive the history entry.
    const auto apply = [&notes] (const std::vector<PianoRollNotes::NotePositionData>& records)
    {
        if (! notes.hasRegion())
            return;

        notes.events.sync();

        for (const auto& r : records)
            placeNote (notes.events, r.noteOn, r.noteOff, r.start, r.end, r.noteNumber);

        notes.events.commit();
    };

    notes.history.push ("Move Notes", [apply, before] { apply (before); }, [apply, after] { apply (after); });
    notes.events.commit();
    return true;
}

bool resize (PianoRollNotes& notes, double delta)
{
    if (! notes.hasRegion() || notes.liveSelection().empty())
        return false;

    const double minimum = notes.beatLength() * 0.0625;

    for (const auto& n : selectedPairs (notes))
    {
        const double start = n.onMessage->getTimeStamp();
        // At a beatLength() of 22050 the minimum is 1378.125: a note from 0 to 5000 shortened by
        // 4500 ends there and not at 500.
        n.offMessage->setTimeStamp (juce::jmax (start + minimum, n.offMessage->getTimeStamp() + delta));
    }

    notes.events.commit();
    return true;
}

bool scaleVelocities (PianoRollNotes& notes, float factor)
{
    if (! notes.hasRegion())
        return false;

    for (auto id : notes.liveSelection())
    {
        auto& on = *notes.events.find (id);
        // 100 * 1.5 gives 150 and becomes 127; 3 * 0.25 is cut to 0 and becomes 1, so the note
        // stays a note-on.
        setVelocity (on, juce::jlimit (1, 127, (int) ((float) on.getVelocity() * factor)));
    }

    notes.events.commit();
    return true;
}

bool reverse (PianoRollNotes& notes)
{
    if (! notes.hasRegion() || notes.liveSelection().empty())
        return false;

    const auto selected = selectedPairs (notes);
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();

    for (const auto& n : selected)
    {
        lo = juce::jmin (lo, n.onMessage->getTimeStamp());
        hi = juce::jmax (hi, n.offMessage->getTimeStamp());
    }

    for (const auto& n : selected)
    {
        const double start = n.onMessage->getTimeStamp(), end = n.offMessage->getTimeStamp();
        // An old end, measured from the other side, becomes the start: notes at 0-100 and 300-700
        // give lo 0 and hi 700, and land at 600-700 and 0-400. This needs lo and hi complete
        // before the first note is written.
        const double newStart = lo + hi - end;
        setTimes (n, newStart, newStart + (end - start));
    }

    notes.events.commit();
    return true;
}
} // namespace NoteTransforms
