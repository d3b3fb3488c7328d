/*
 * Runs the editing side of a MIDI piano roll: it turns keys, commands and Select-tool gestures
 * into edits of the note model and passes painting and raw mouse events to helpers. An edit goes
 * through the model or a transform, then the change callback fires and the view repaints. Gestures
 * work in two stages: a press records ids and starting values, and the drag handlers then compute
 * previews from them without touching the notes. Ids are looked up again before each use, with 0
 * meaning no note. A timer polls the play position, scrolls after it and drives the animation
 * phase. Times are in samples, and scroll offsets are in pixels.
 */
#include "ui/midi/PianoRollComponent.h"

#include "project/Track.h"
#include "ui/midi/NoteTransforms.h"
#include "ui/midi/PianoRollMouse.h"
#include "ui/midi/PianoRollPainter.h"
#include "ui/midi/Scales.h"
#include "ui/widgets/WidgetImages.h"

#include <cmath>

namespace
{
constexpr float twoPi = 6.2831855f;

/** The computer-keyboard octave: white keys on the middle letter row, black keys above. */
const std::map<int, int>& keyToNote()
{
    // Built once, on first use. The keys are lower case, so a lookup must convert the typed
    // character first. The row runs chromatically from 'a' = 60 to ';' = 76.
    static const std::map<int, int> table { { 'a', 60 }, { 'w', 61 }, { 's', 62 }, { 'e', 63 }, { 'd', 64 }, { 'f', 65 },
                                            { 't', 66 }, { 'g', 67 }, { 'y', 68 }, { 'h', 69 }, { 'u', 70 }, { 'j', 71 },
                                            { 'k', 72 }, { 'o', 73 }, { 'l', 74 }, { 'p', 75 }, { ';', 76 } };
    return table;
}

} // namespace

PianoRollComponent::PianoRollComponent (MidiRegion* region, double rate)
    : notes (region, rate), mouse (std::make_unique<PianoRollMouse> (*this))
{
    // Listening to the region is how the editor learns of its deletion. A null region is allowed
    // and leaves the editor without notes.
    if (region != nullptr)
        region->addComponentListener (this);

    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    // The component is its own key listener, which is what brings keys to the two-argument
    // keyPressed while it has the focus.
    addKeyListener (this);

    // Hues 22.5 degrees apart at saturation 0.7 and brightness 0.9, channel 1 first.
    static const juce::uint32 colours[16] { 0xffe64545, 0xffe68145, 0xffe6bd45, 0xffd1e645, 0xff95e645, 0xff59e645,
                                            0xff45e66d, 0xff45e6a9, 0xff45e6e6, 0xff45a9e6, 0xff456de6, 0xff5945e6,
                                            0xff9545e6, 0xffd145e6, 0xffe645bd, 0xffe64581 };

    // The array index is the MIDI channel minus one, so channel 10 is found at index 9.
    for (int channel = 0; channel < 16; ++channel)
        channelColours[channel] = juce::Colour (colours[channel]);

    // The interval is in milliseconds, giving roughly 33 ticks a second; the speed of the
    // animation in timerCallback depends on it.
    startTimer (30);
    setMouseCursor (cursorFor (currentTool));
}

PianoRollComponent::~PianoRollComponent()
{
    // The timer stops first so that no tick can reach a half-destroyed editor. The mouse helper
    // works on this component and therefore goes while the members it uses still exist.
    stopTimer();
    removeKeyListener (this);
    mouse.reset();

    // A region that was deleted earlier reads as null here, so the listener is removed only from
    // one that still exists.
    if (auto* region = getRegion())
        region->removeComponentListener (this);
}

PianoRollGeometry PianoRollComponent::geometry() const noexcept
{
    // Put together from the current zoom, scroll and source start on each call; fetch it again
    // after changing any of them.
    return { keyboardWidth, pixelsPerSample, noteHeight, scrollX, scrollY, notes.events.getSourceStart() };
}

juce::MouseCursor PianoRollComponent::cursorFor (int tool)
{
    switch (tool)
    {
        case Pencil:
        case Split:    return juce::MouseCursor::CrosshairCursor;
        case Velocity: return juce::MouseCursor::UpDownResizeCursor;
        default:       return juce::MouseCursor::NormalCursor;
    }
}

void PianoRollComponent::notesChanged()
{
    if (onNotesChanged)
        onNotesChanged();
}

void PianoRollComponent::showEdit (bool changed)
{
    if (changed)
    {
        notesChanged();
        repaint();
    }
}

void PianoRollComponent::selectionChanged()
{
    if (onSelectionChanged)
        onSelectionChanged (selectedNotes);
}

//==============================================================================
void PianoRollComponent::selectAll()
{
    notes.selectAll();
    selectionChanged();
    repaint();
}

void PianoRollComponent::cutSelected()
{
    // The Delete key and the delete command arrive here as well. If nothing was cut, no callback
    // fires.
    if (! notes.cutSelected())
        return;

    selectionChanged();
    notesChanged();
    repaint();
}

void PianoRollComponent::pasteAtPosition (double time, int)
{
    showEdit (notes.pasteAtPosition (time));
}

PianoRollComponent::Id PianoRollComponent::addNotePair (int noteNumber, double start, double length, int velocity, int channel)
{
    // Neither notifies nor repaints, so the caller does both once it has finished adding, as
    // keyPressed does. Bulk inserts use the uncommitted variant with one commit at the end
    // instead.
    return notes.addNotePair (noteNumber, start, length, velocity, channel);
}

void PianoRollComponent::duplicateSelected()
{
    if (notes.duplicateSelected())
    {
        notesChanged();
        repaint();
    }
}

void PianoRollComponent::pushUndoAction (const juce::String& name, std::function<void()> undo, std::function<void()> redo)
{
    notes.history.push (name, std::move (undo), std::move (redo));
}

void PianoRollComponent::performUndo()
{
    notes.performUndo();
    // Undoing can remove notes that are still selected, so ids without a note are dropped before
    // the repaint.
    notes.pruneSelection();
    repaint();
}

void PianoRollComponent::performRedo()
{
    notes.performRedo();
    notes.pruneSelection();
    repaint();
}

//==============================================================================
void PianoRollComponent::quantizeSelected (int division)
{
    showEdit (NoteTransforms::quantize (notes, division));
}

void PianoRollComponent::humanizeSelected (float)
{
    // Seeded from the clock, so humanizing the same notes again gives a different spread.
    juce::Random random (juce::Time::currentTimeMillis());

    showEdit (NoteTransforms::humanize (notes, random));
}

void PianoRollComponent::transposeSelected (int semitones)
{
    showEdit (NoteTransforms::transpose (notes, semitones));
}

void PianoRollComponent::stretchSelectedTempo (float factor)
{
    showEdit (NoteTransforms::stretch (notes, factor));
}

void PianoRollComponent::moveSelectedNotes (double dt, int dp)
{
    if (! NoteTransforms::move (notes, dt, dp))
        return;

    notesChanged();
    repaint();
    // Only an actual move may scroll the view; the early return above leaves it in place when
    // nothing moved.
    keepSelectionInView();
}

void PianoRollComponent::keepSelectionInView()
{
    // Maps each note-on id to its note-off id. Selected notes without a note-off have no end and
    // are left out of the bounds.
    const auto pairs = notes.events.pairAll();
    double first = 0.0, last = 0.0;
    // The pitch limits start inverted so that the first note replaces both. Times have no such
    // natural extreme, which is why the loop asks whether any note came before.
    int lowest = 127, highest = 0;
    bool any = false;

    for (auto id : notes.liveSelection())
        if (const auto off = pairs.find (id); off != pairs.end())
        {
            const auto& on = *notes.events.find (id);
            const double start = on.getTimeStamp(), end = notes.events.find (off->second)->getTimeStamp();
            first = any ? juce::jmin (first, start) : start;
            last = any ? juce::jmax (last, end) : end;
            lowest = juce::jmin (lowest, on.getNoteNumber());
            highest = juce::jmax (highest, on.getNoteNumber());
            any = true;
        }

    if (! any)
        return;

    const auto g = geometry();

    // The axes are checked separately, so a selection that leaves the view sideways does not shift
    // the rows. The left limit is the edge of the keyboard column, not of the component.
    if (g.xForTime (first) < keyboardWidth || g.xForTime (last) > getWidth())
    {
        const double centre = (double) ((juce::int64) (last + first) / 2);
        // The present x already includes the scroll, so the distance to the target is added to the
        // old value. With width 1000 and a 120 pixel keyboard the target is 560; a centre at x =
        // 1200 under scroll -300 gives 560 - 1200 - 300 = -940. The limit of 0 keeps the view from
        // moving before the start.
        scrollX = juce::jmin (0.0f, (float) ((getWidth() + keyboardWidth) / 2 - g.xForTime (centre)) + scrollX);
    }

    // The middle pitch rounds down: notes 60 to 67 centre on 63. Unlike the horizontal scroll,
    // this one has no limit.
    if (g.yForNote (highest) < 0 || g.yForNote (lowest) > getHeight())
        scrollY = (float) (getHeight() / 2 - g.yForNote ((lowest + highest) / 2)) + scrollY;

    repaint();
}

void PianoRollComponent::resizeSelected (double delta)
{
    showEdit (NoteTransforms::resize (notes, delta));
}

void PianoRollComponent::insertPattern (Pattern pattern)
{
    auto* region = getRegion();

    if (region == nullptr)
        return;

    const auto* track = dynamic_cast<const Track*> (region->getParentComponent());
    // New notes take the channel of the track that holds the region, forced into 1..16; a region
    // whose parent is no track gets channel 1.
    const int channel = track != nullptr ? juce::jlimit (1, 16, track->midiChannel.load()) : 1;
    const double beat = notes.beatLength();
    // A negative playhead means there is no position, and the pattern then goes to time 0.
    double start = juce::jmax (0.0, playheadPosition);

    if (snapEnabled)
        start = PianoRollNotes::roundToMultiple (start, notes.gridStep());

    // The lowest selected note becomes the root, so a selection of 64, 60 and 67 builds on 60.
    // Without a selection it is 48.
    int root = 48;
    bool rootFound = false;

    for (auto id : notes.liveSelection())
    {
        const int number = notes.events.find (id)->getNoteNumber();
        root = rootFound ? juce::jmin (root, number) : number;
        rootFound = true;
    }

    // Pattern times are in beats and are scaled to samples here. With a beat of 22050 samples, a
    // note at 1.5 beats lands 33075 samples after the start.
    for (const auto& note : PatternGenerator::notesFor (pattern, root))
        notes.addNotePairUncommitted (note.noteNumber, start + note.position * beat, note.length * beat, note.velocity, channel);

    // One commit covers the whole pattern, since the loop added its notes uncommitted.
    notes.events.commit();
    notesChanged();
    repaint();
}

void PianoRollComponent::buildChordsFromScaleForSelection()
{
    const auto selection = notes.liveSelection();

    // Needs a scale, a live selection and a region; without any one of them nothing is committed
    // or announced.
    if (scalePitchClasses.empty() || selection.empty() || getRegion() == nullptr)
        return;

    struct ChordNote
    {
        int noteNumber;
        double start, length;
        int velocity, channel;
    };

    // The new notes are collected first and added afterwards, because the pairing and the event
    // references used in the loop describe the list as it was before any insertion.
    std::vector<ChordNote> chordNotes;
    const auto pairs = notes.events.pairAll();

    for (auto id : selection)
    {
        const auto off = pairs.find (id);

        if (off == pairs.end())
            continue;

        const auto& on = *notes.events.find (id);
        const auto chord = Scales::chordAbove (on.getNoteNumber(), scalePitchClasses);

        if (! chord.has_value())
            continue;

        const double start = on.getTimeStamp(), length = notes.events.find (off->second)->getTimeStamp() - start;

        // Each selected note stays and gains two chord notes with its own start, length, velocity
        // and channel, so three notes that all find a chord lead to six additions.
        for (int number : { chord->first, chord->second })
            chordNotes.push_back ({ number, start, length, on.getVelocity(), on.getChannel() });
    }

    for (const auto& n : chordNotes)
        notes.addNotePairUncommitted (n.noteNumber, n.start, n.length, n.velocity, n.channel);

    notes.events.commit();
    notesChanged();
    repaint();
}

//==============================================================================
std::vector<std::pair<PianoRollComponent::Id, juce::Rectangle<int>>> PianoRollComponent::noteBars()
{
    std::vector<std::pair<Id, juce::Rectangle<int>>> bars;

    if (getRegion() == nullptr)
        return bars;

    // Synced before reading, so that the pairing by index and the event list match position for
    // position.
    notes.events.sync();
    const auto& events = notes.events.getEvents();
    const auto paired = notes.events.pairAllByIndex();
    const auto g = geometry();

    for (size_t i = 0; i < events.size(); ++i)
    {
        // A negative entry marks an event that starts no complete note, such as a note-off or a
        // note-on without its partner.
        if (paired[i] < 0)
            continue;

        const auto& on = events[i].message;
        const double length = events[(size_t) paired[i]].message.getTimeStamp() - on.getTimeStamp();

        if (length > 0.0)
            bars.push_back ({ events[i].id, { g.xForTime (on.getTimeStamp()), g.yForNote (on.getNoteNumber()), g.barWidth (length), g.barHeight() } });
    }

    return bars;
}

PianoRollComponent::Id PianoRollComponent::getNoteAt (juce::Point<int> point)
{
    // The bar's last pixel row is no hit.
    for (const auto& [id, bar] : noteBars())
        if (bar.withTrimmedBottom (1).contains (point))
            return id;

    // 0 is the id for no note, and handleSelectTool relies on it to tell a press on empty space
    // from one on a bar.
    return 0;
}

bool PianoRollComponent::isOverVelocityHandle (juce::Point<int> point, Id noteOn)
{
    if (! showVelocityHandles)
        return false;

    const auto* on = notes.events.find (noteOn);

    if (on == nullptr)
        return false;

    // A note without a note-off counts as length 0 here and is tested with whatever width the
    // geometry gives that length.
    const auto* off = notes.events.find (findNoteOffForNoteOn (noteOn));
    const double length = off != nullptr ? off->getTimeStamp() - on->getTimeStamp() : 0.0;
    const auto g = geometry();
    const int x = g.xForTime (on->getTimeStamp()), y = g.yForNote (on->getNoteNumber()), h = g.barHeight();

    // The handle is a strip of seven pixel rows near the bottom of the bar: for a height of 13,
    // rows 5 to 11 below the top edge. On very low bars the test against y keeps the strip from
    // reaching above the note.
    return point.x >= x && point.x < x + g.barWidth (length) && point.y >= y && point.y > y + h - 9 && point.y < y + h - 1;
}

void PianoRollComponent::handleSelectTool (const juce::MouseEvent& event)
{
    const auto point = event.getPosition();
    dragStartPoint = point;
    // Each press starts from a clean gesture state, so a preview or flag left by an earlier drag
    // cannot carry over. Move positions are cleared too and must be stored again before a move
    // drag.
    isMovingNotes = isResizing = isVelocityDragging = false;
    activeNote = 0;
    moveStartPositions.clear();
    dragPreviewNotes.clear();

    auto pressCursor = WidgetImages::cursor (juce::MouseCursor::DraggingHandCursor);
    const auto note = getNoteAt (point);

    if (note != 0)
    {
        const auto& on = *notes.events.find (note);
        const auto offId = findNoteOffForNoteOn (note);
        const auto* off = notes.events.find (offId);
        const double length = off != nullptr ? off->getTimeStamp() - on.getTimeStamp() : 0.0;
        const auto g = geometry();
        const int right = g.xForTime (on.getTimeStamp()) + g.barWidth (length);

        // The edge is tested before the velocity handle, so a press in the last 8 pixels resizes
        // even where the two overlap.
        if (point.x >= right - 8 && point.x <= right + 4)
        {
            isResizing = true;
            activeNote = note;
            // handleResizeDrag needs both ids and the starting length, so all three are recorded
            // together.
            activeNoteOff = offId;
            resizeStartLength = length;
            pressCursor = juce::MouseCursor::LeftRightResizeCursor;
        }
        else if (isOverVelocityHandle (point, note))
        {
            isVelocityDragging = true;
            activeNote = note;
            velocityDragStartValues[note] = on.getVelocity();
            velocityDragStartY = point.y;
            velocityDragStartVelocity = on.getVelocity();
            pressCursor = juce::MouseCursor::UpDownResizeCursor;
        }
        else if (event.mods.isCommandDown())
        {
            // erase returns how many ids it removed, so 0 means the note was not selected and is
            // added: one statement toggles it.
            if (selectedNotes.erase (note) == 0)
                selectedNotes.insert (note);
        }
        else if (selectedNotes.count (note) == 0)
        {
            // Reached only for an unselected note. Pressing one that is already selected keeps the
            // whole selection, so a group can be dragged by any of its notes.
            selectedNotes = { note };
        }
    }
    else
    {
        // Turns the pixel back into a time, without snapping. With the keyboard at 120, scroll
        // -100 and 0.02 pixels per sample, x = 320 gives (200 + 100) / 0.02 = 15000 samples after
        // the source start. Presses on the keyboard column report no position.
        if (point.x > keyboardWidth && onPositionClicked)
            onPositionClicked ((double) (((float) (point.x - keyboardWidth) - scrollX) / pixelsPerSample) + notes.events.getSourceStart());

        // Holding Command (Ctrl outside macOS) keeps the existing selection while a new band is
        // drawn.
        if (! event.mods.isCommandDown())
            selectedNotes.clear();

        isRubberBanding = true;
        rubberBand = juce::Rectangle<int> (point.x, point.y, 0, 0);
        pressCursor = juce::MouseCursor::CrosshairCursor;
    }

    setMouseCursor (pressCursor);
    // Fires for every press, including one that leaves the selection as it was.
    selectionChanged();
    repaint();
}

void PianoRollComponent::storeOriginalNotePositions()
{
    // Records where the selected notes are when a move begins. handleMoveDrag applies the total
    // offset to these values, so rounding does not build up from one mouse event to the next.
    moveStartPositions.clear();
    const auto pairs = notes.events.pairAll();

    for (auto id : notes.liveSelection())
        if (const auto off = pairs.find (id); off != pairs.end())
        {
            const auto& on = *notes.events.find (id);
            moveStartPositions[id] = { on.getTimeStamp(), on.getNoteNumber(), notes.events.find (off->second)->getTimeStamp() };
        }
}

void PianoRollComponent::handleMoveDrag (double dt, int dp)
{
    dragPreviewNotes.clear();

    // Without stored positions there is nothing to preview; storeOriginalNotePositions must have
    // run since the press.
    if (selectedNotes.empty() || moveStartPositions.empty())
        return;

    for (auto id : selectedNotes)
        if (const auto found = moveStartPositions.find (id); found != moveStartPositions.end())
        {
            const auto [start, number, end] = found->second;
            // The start stops at 0 and the end follows it, so the length survives: a note from
            // 1000 to 3000 dragged by -1500 previews from 0 to 2000. Pitch is limited the same
            // way, 125 + 5 giving 127.
            const double s = juce::jmax (0.0, start + dt);
            dragPreviewNotes.push_back ({ id, s, end - start + s, juce::jlimit (0, 127, number + dp) });
        }
}

void PianoRollComponent::handleResizeDrag (double delta)
{
    const auto* on = notes.events.find (activeNote);

    if (on == nullptr || activeNoteOff == 0)
        return;

    // Only the preview end is set; the note itself is untouched. The length never falls below a
    // sixteenth of a beat: with a beat of 22050 samples, a length of 2000 dragged by -1500
    // previews as 1378.125, not 500.
    resizePreviewEnd = on->getTimeStamp() + juce::jmax (resizeStartLength + delta, notes.beatLength() * 0.0625);
}

//==============================================================================
void PianoRollComponent::setTool (Tool tool)
{
    // Choosing the current tool again is silent, so a listener that sets the tool in response to
    // onToolChanged does not start a loop.
    if (tool == currentTool)
        return;

    currentTool = tool;
    setMouseCursor (cursorFor (tool));
    repaint();

    if (onToolChanged)
        onToolChanged (tool);
}

void PianoRollComponent::updatePlayhead (double position)
{
    // Compared with the last position passed in here, not with playheadPosition, which other code
    // can write directly.
    const bool moving = position != lastPlayheadUpdate;
    playheadPosition = lastPlayheadUpdate = position;

    // Only a moving playhead pages the view: a stopped one leaves the user's scrolling alone.
    if (followPlayhead && moving && position >= 0.0 && getRegion() != nullptr)
    {
        const double relative = position - notes.events.getSourceStart();
        const int x = keyboardWidth + (int) (relative * pixelsPerSample + scrollX);

        // Inside a margin of 50 pixels on either side, the view jumps so that the playhead sits
        // half a width right of the keyboard. At width 1000, a playhead 2000 pixels into the
        // region sets the scroll to 500 - 2000 = -1500. Near the start the limit of 0 wins.
        if (x < 50 || x > getWidth() - 50)
            scrollX = juce::jmin (0.0f, (float) (getWidth() / 2 - (int) (relative * pixelsPerSample)));
    }

    repaint();
}

double PianoRollComponent::snappedTimeAt (float x) const
{
    const double time = geometry().timeAt (x);
    return snapEnabled ? PianoRollNotes::roundToMultiple (time, notes.gridStep()) : time;
}

void PianoRollComponent::preview (int noteNumber, int velocity, bool on)
{
    if (onNotePreview)
        onNotePreview (noteNumber, velocity, on);
}

//==============================================================================
void PianoRollComponent::mouseMove (const juce::MouseEvent& e)                { mouse->move (e); }
// These handlers only forward. PianoRollMouse is a friend and works on the gesture fields and
// private methods of this class.
void PianoRollComponent::mouseDown (const juce::MouseEvent& e)                { mouse->down (e); }
void PianoRollComponent::mouseDrag (const juce::MouseEvent& e)                { mouse->drag (e); }
void PianoRollComponent::mouseUp (const juce::MouseEvent& e)                  { mouse->up (e); }
void PianoRollComponent::mouseDoubleClick (const juce::MouseEvent& e)         { mouse->doubleClick (e); }
void PianoRollComponent::mouseMagnify (const juce::MouseEvent& e, float scale) { mouse->magnify (e, scale); }

void PianoRollComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    mouse->wheel (e, wheel);
}

void PianoRollComponent::modifierKeysChanged (const juce::ModifierKeys&)
{
    // Puts back the tool's own cursor, replacing any that a press had set.
    setMouseCursor (cursorFor (currentTool));
    repaint();
}

void PianoRollComponent::paint (juce::Graphics& g)
{
    // Synced before drawing, as in noteBars, so the painter reads an up-to-date event list.
    notes.events.sync();
    PianoRollPainter::paint (*this, g);
}

//==============================================================================
void PianoRollComponent::componentBeingDeleted (juce::Component&)
{
    // JUCE calls this from the base Component destructor, when the MidiRegion part is already
    // gone, so nothing may be read from the region here.
    regionGone();
}

void PianoRollComponent::regionGone()
{
    // The ids held here name notes that went with the region, so the selection and the running
    // gestures are dropped together. No selection callback fires.
    selectedNotes.clear();
    isMovingNotes = isResizing = isVelocityDragging = isPencilStretching = isRubberBanding = false;
    activeNote = activeNoteOff = pencilNote = pencilNoteOff = 0;
    dragPreviewNotes.clear();
    rubberBand.reset();
    repaint();
}

void PianoRollComponent::timerCallback()
{
    // An empty result leaves the playhead where it was.
    if (playPositionSource)
        if (const auto position = playPositionSource())
            updatePlayhead (*position);

    // Wraps after 63 ticks, so one animation cycle takes just under two seconds.
    animationPhase += 0.1f;

    if (animationPhase > twoPi)
        animationPhase = 0.0f;

    // Skips the repaint when there is neither a selection nor a playhead to animate.
    if (! selectedNotes.empty() || playheadPosition >= 0.0)
        repaint();
}

//==============================================================================
bool PianoRollComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto mods = key.getModifiers();
    const int code = key.getKeyCode();
    // The order of the tests below matters: tool digits and Delete act with any modifier,
    // shortcuts come before arrows, and note keys come last. Returning true consumes the key;
    // false lets it travel on.
    const bool anyModifier = mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown();

    if (code == juce::KeyPress::spaceKey && ! anyModifier)
    {
        if (onTogglePlayback)
            onTogglePlayback();
        return true;
    }

    if (code >= '1' && code <= '5')
    {
        // The table is needed because Tool values do not follow the digits: key 1 is Select (0),
        // and 3 is unused, so key 4 gives Velocity (4).
        static const Tool tools[] { Select, Pencil, Eraser, Velocity, Split };
        setTool (tools[code - '1']);
        return true;
    }

    if (code == juce::KeyPress::deleteKey)
    {
        cutSelected();
        return true;
    }

    // Upper-cased so that one set of case labels serves letters typed with or without Shift.
    const int letter = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code);

    if (mods.isCommandDown())
    {
        switch (letter)
        {
            case 'Z': mods.isShiftDown() ? performRedo() : performUndo(); return true;
            case 'A': selectAll(); return true;
            case 'C': copySelected(); return true;
            case 'X': cutSelected(); return true;
            case 'V': pasteAtPosition (juce::jmax (playheadPosition, 0.0), 60); return true;
            default: break;
        }
    }

    const bool isArrow = code == juce::KeyPress::upKey || code == juce::KeyPress::downKey
                      || code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey;

    // Without a selection the arrows are not consumed here.
    if (isArrow && ! selectedNotes.empty())
    {
        const int octave = mods.isShiftDown() ? 12 : 1;

        if (code == juce::KeyPress::upKey)
            moveSelectedNotes (0.0, octave);
        else if (code == juce::KeyPress::downKey)
            moveSelectedNotes (0.0, -octave);
        else
        {
            // One grid step per press, whether or not snapping is on. Shift turns a sideways move
            // into a resize, while for up and down it makes the step an octave.
            const double step = (code == juce::KeyPress::leftKey ? -1.0 : 1.0) * notes.gridStep();
            mods.isShiftDown() ? resizeSelected (step) : moveSelectedNotes (step, 0);
        }
        return true;
    }

    if (mods.isCommandDown() && letter == 'Q')
    {
        quantizeSelected (16);
        return true;
    }

    if (code == juce::KeyPress::spaceKey)
        return false;

    // Note keys only without Ctrl or Alt: those combinations belong to shortcuts.
    if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;

    const auto found = keyToNote().find (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code));

    // Typed notes need a playhead position; without one the key is passed on.
    if (found == keyToNote().end() || playheadPosition < 0.0)
        return false;

    // The note starts exactly at the playhead, unsnapped, lasts one grid step and goes to channel
    // 1: pressing 'g' adds note 67 at velocity 100.
    addNotePair (found->second, playheadPosition, notes.gridStep(), 100, 1);
    notesChanged();
    repaint();
    return true;
}

void PianoRollComponent::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    // Relies on the ids being consecutive, 0x2000 to 0x200f. A new command must sit between the
    // first and the last name or the loop misses it.
    for (int id = selectAllCommand; id <= reverseCommand; ++id)
        commands.add (id);
}

void PianoRollComponent::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& result)
{
    struct Info
    {
        int id;
        const char* name;
        const char* description;
        int key;
        int modifiers;
        bool needsSelection, needsClipboard;
    };

    static const Info infos[] {
        { selectAllCommand, "Select All", "Select all notes", 'A', juce::ModifierKeys::ctrlModifier, false, false },
        { selectNoneCommand, "Select None", "Clear selection", 'D', juce::ModifierKeys::ctrlModifier, false, false },
        { copyCommand, "Copy", "Copy selected notes", 'C', juce::ModifierKeys::ctrlModifier, true, false },
        { cutCommand, "Cut", "Cut selected notes", 'X', juce::ModifierKeys::ctrlModifier, true, false },
        { pasteCommand, "Paste", "Paste notes", 'V', juce::ModifierKeys::ctrlModifier, false, true },
        { deleteCommand, "Delete", "Delete selected notes", juce::KeyPress::deleteKey, 0, true, false },
        { quantizeCommand, "Quantize", "Quantize selected notes to grid", 'Q', juce::ModifierKeys::ctrlModifier, true, false },
        { transposeUpCommand, "Transpose Up", "Transpose selected notes up one semitone", juce::KeyPress::upKey, 0, true, false },
        { transposeDownCommand, "Transpose Down", "Transpose selected notes down one semitone", juce::KeyPress::downKey, 0, true, false },
    };

    // An id without a row in the table leaves the result as it was passed in.
    for (const auto& info : infos)
        if (info.id == id)
        {
            result.setInfo (info.name, info.description, "Edit", 0);
            result.addDefaultKeypress (info.key, juce::ModifierKeys (info.modifiers));
            // Reflects the selection and clipboard at the time of the query: Copy is inactive with
            // nothing selected, Paste with an empty clipboard.
            result.setActive (! ((info.needsSelection && selectedNotes.empty()) || (info.needsClipboard && notes.clipboard.empty())));
        }
}

bool PianoRollComponent::perform (const InvocationInfo& info)
{
    // True means the command is known, even if it changed nothing. False is kept for ids with no
    // case here.
    switch (info.commandID)
    {
        case selectAllCommand:      selectAll(); return true;
        case selectNoneCommand:     selectedNotes.clear(); selectionChanged(); repaint(); return true;
        case copyCommand:           copySelected(); return true;
        case cutCommand:
        case deleteCommand:         cutSelected(); return true;
        case pasteCommand:          pasteAtPosition (juce::jmax (playheadPosition, 0.0), 60); return true;
        case quantizeCommand:       quantizeSelected (16); return true;
        case humanizeCommand:       humanizeSelected(); return true;
        case transposeUpCommand:    transposeSelected (1); return true;
        case transposeDownCommand:  transposeSelected (-1); return true;
        case duplicateCommand:      duplicateSelected(); return true;
        case louderCommand:
        case softerCommand:
            // The two factors do not cancel out: louder followed by softer multiplies by 1.1 * 0.9
            // = 0.99.
            showEdit (NoteTransforms::scaleVelocities (notes, info.commandID == louderCommand ? 1.1f : 0.9f));
            return true;
        case reverseCommand:
            showEdit (NoteTransforms::reverse (notes));
            return true;
        default:                    return false;
    }
}
