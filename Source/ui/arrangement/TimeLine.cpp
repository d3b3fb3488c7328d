/*
 * Draws the arrangement's time ruler and turns presses, drags and menu choices into edits of the
 * marker list and the loop range. One press picks a drag mode and a grab offset, each drag applies
 * them to the pointer's snapped time, and the release reports the result and returns to idle.
 * Painting, hit tests and drags share one pair of pixel and time conversions, so what is drawn is
 * what can be grabbed. Menus and dialogs answer later, through handlers that take a marker index
 * and check it again. Marker edits outside a drag notify at once, while a drag notifies once, at
 * its end.
 */
#include "ui/arrangement/TimeLine.h"

#include "project/AudioManager.h"
#include "scripting/FastBus.h"
#include "ui/widgets/WidgetImages.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
// Reach to either side of a marker's line, the limit itself included: a marker at x = 100 is hit
// from 94 to 106.
constexpr float markerHitPixels = 6.0f;
constexpr float loopEdgePixels = 5.0f;

/** The current audio block in seconds: 512 samples at 44100 Hz without a device, 0 when either is not positive. */
double currentBlockLength()
{
    // These defaults stand when the manager, its device manager or the current device is missing:
    // 512 / 44100 is about 0.0116 s.
    int bufferSize = 512;
    double rate = 44100.0;

    if (auto* manager = AudioManager::getInstance())
        if (auto* devices = manager->getDeviceManager())
            if (auto* device = devices->getCurrentAudioDevice())
            {
                bufferSize = device->getCurrentBufferSizeSamples();
                rate = device->getCurrentSampleRate();
            }

    // Zero tells the callers that there is no block grid: snapTime skips the step and
    // getMinimumLoopLength falls back to the sixteenth.
    return bufferSize > 0 && rate > 0.0 ? bufferSize / rate : 0.0;
}

// The step must not be zero, which the callers check first. With t = 1.3 and step = 0.125 the
// ratio 10.4 rounds to 10, giving 1.25.
double roundToMultiple (double t, double step)
{
    return step * std::round (t / step);
}
} // namespace

TimeLine::TimeLine (double length) : lengthSeconds (length)
{
    shadower = std::make_unique<juce::DropShadower> (shadow);
    shadower->setOwner (this);

    // The ruler follows the tempo; the subscription ends with the ruler.
    tempoSubscription = FastTopic<float>::ScopedSubscription (
        FastBus::getInstance().getTopic<float> ("tempo"),
        [safeThis = juce::Component::SafePointer<TimeLine> (this)] (const FastTopic<float>& topic)
        {
            // Read here, in the publishing thread, so that a posted update carries the value of
            // this change and not of a later one.
            const double value = topic.getValue();

            // Component calls belong to the message thread: a change published there applies at
            // once, one from any other thread is posted.
            if (juce::MessageManager::existsAndIsCurrentThread())
            {
                if (safeThis != nullptr)
                    safeThis->setTempo (value);

                return;
            }

            juce::MessageManager::callAsync ([safeThis, value]
            {
                // The ruler may be deleted between the post and this call; the SafePointer is null
                // then and the tempo is dropped.
                if (safeThis != nullptr)
                    safeThis->setTempo (value);
            });
        });
}

// Ends the tempo subscription first and lets the shadower go while the component it watches still
// exists.
TimeLine::~TimeLine()
{
    tempoSubscription.reset();
    shadower.reset();
}

//==============================================================================
void TimeLine::setLength (double seconds)
{
    lengthSeconds = seconds;

    // Only a loop that reaches past the new end is touched, and markers keep their positions. With
    // a new length of 10 s, a loop from 8 to 16 becomes 8 to 10.
    if (loopEnd > lengthSeconds)
    {
        loopEnd = lengthSeconds;

        // A start at or past the end would leave an empty or reversed range, so it is put one
        // minimum length before the end: 12 to 16 becomes 9.875 to 10 when the minimum is 0.125 s.
        // A very short length stops at 0.
        if (loopStart >= lengthSeconds)
            loopStart = juce::jmax (0.0, lengthSeconds - getMinimumLoopLength());
    }

    repaint();
}

// Zero or less is allowed: the conversions then fit the whole length into the component's width.
void TimeLine::setPixelsPerSecond (float newPixelsPerSecond)
{
    pixelsPerSecond = newPixelsPerSecond;
    repaint();
}

// Stored unchecked. With a tempo of zero or less, paint leaves out the ruler, markers and loop,
// and snapping drops the sixteenth grid.
void TimeLine::setTempo (double beatsPerMinute)
{
    tempo = beatsPerMinute;
    repaint();
}

void TimeLine::setSignature (int beats, int unit)
{
    beatsPerBar = beats;
    beatUnit = unit;
    repaint();
}

void TimeLine::setLoopEnabled (bool enabled)
{
    loopEnabled = enabled;
    repaint();
}

void TimeLine::setLoopRange (double start, double end)
{
    loopStart = start;
    loopEnd = end;
    repaint();
}

//==============================================================================
void TimeLine::markersChanged()
{
    // The shared end of marker edits made outside a drag. The callback is tested because calling
    // an empty std::function throws.
    repaint();

    if (onMarkersChanged)
        onMarkersChanged();
}

bool TimeLine::addMarker (const TimelineMarker& marker)
{
    if (! markerList.add (marker))
        return false;

    markersChanged();
    return true;
}

// Reports the change even when the list was already empty.
void TimeLine::clearMarkers()
{
    markerList.clear();
    markersChanged();
}

void TimeLine::removeMarkerAt (double seconds)
{
    if (markerList.removeAt (seconds))
        markersChanged();
}

bool TimeLine::eraseMarker (int index)
{
    // A stale index ends here, with no repaint and no callback.
    if (! markerList.erase (index))
        return false;

    markersChanged();
    return true;
}

void TimeLine::applyEmptyMenuResult (double time, int result)
{
    // The ids are those of showEmptyContextMenu: 1 adds a normal marker, 2 a loop marker, and
    // other values add nothing.
    if (result != 1 && result != 2)
        return;

    addMarker (TimelineMarker::at (time, "Marker", result == 2 ? TimelineMarker::Loop : TimelineMarker::Normal));
}

void TimeLine::applyMarkerMenuResult (int index, int result)
{
    // The menu is asynchronous, so the list may have changed since it opened; the index is checked
    // again before it is used.
    if (result == 0 || ! markerList.isValidIndex (index))
        return;

    // Refers into the list itself, so it may be read only before an edit below changes that list.
    const auto& marker = getMarkers()[(size_t) index];

    if (result == 1)
    {
        // Opens a dialog that reports its own change through applyMarkerName; returning here
        // avoids reporting a change that has not happened yet.
        renameMarker (index);
        return;
    }

    if (result == 200)
    {
        setLoopRepeats (index);
        return;
    }

    if (result == 2)
    {
        markerList.erase (index);
    }
    else if (result == 10)
    {
        markerList.setType (index, TimelineMarker::Normal);
    }
    else if (result == 11)
    {
        // A loop marker needs a count of at least 1. It is set before the type, so the marker does
        // not become a loop while its count is still zero.
        if (marker.loopRepeats <= 0)
            markerList.setLoopRepeats (index, 1);

        markerList.setType (index, TimelineMarker::Loop);
    }
    else if (result >= 100 && result <= 199)
    {
        // The menu encodes the count as 100 + n, so 104 means 4 repeats. Choosing a count also
        // makes the marker a loop marker.
        markerList.setLoopRepeats (index, result - 100);
        markerList.setType (index, TimelineMarker::Loop);
    }
    else
    {
        // An unknown id changes nothing, so it must not reach the notification below.
        return;
    }

    markersChanged();
}

void TimeLine::applyMarkerName (int index, const juce::String& name)
{
    if (markerList.setName (index, name))
        markersChanged();
}

void TimeLine::applyLoopRepeatsText (int index, const juce::String& text)
{
    if (! markerList.isValidIndex (index))
        return;

    // The leading integer, white space and a sign allowed; no digits read as 0.
    const long parsed = std::strtol (text.toRawUTF8(), nullptr, 10);
    // strtol returns the limits of long on overflow, and long can be wider than int, so the value
    // is clamped before the cast.
    const int repeats = (int) juce::jlimit ((long) std::numeric_limits<int>::min(), (long) std::numeric_limits<int>::max(), parsed);
    // Anything below 2 becomes 1: "3x" gives 3, while "abc", "0" and "-4" give 1.
    markerList.setLoopRepeats (index, repeats < 2 ? 1 : repeats);
    markerList.setType (index, TimelineMarker::Loop);
    markersChanged();
}

//==============================================================================
void TimeLine::showEmptyContextMenu (double time, juce::Point<int>)
{
    juce::PopupMenu menu;
    menu.addItem (1, "Add Marker here");
    menu.addItem (2, "Add Loop Marker here");

    // Returns at once; the choice arrives later. The time is captured now, so the marker goes
    // where the press was, wherever the pointer is by then. Default options open the menu at the
    // mouse, so the position argument is not used.
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [safeThis = juce::Component::SafePointer<TimeLine> (this), time] (int result)
                        {
                            if (safeThis != nullptr && result != 0)
                                safeThis->applyEmptyMenuResult (time, result);
                        });
}

void TimeLine::showMarkerContextMenu (int index, juce::Point<int>)
{
    // Guards the read of the marker below; applyMarkerMenuResult makes the same check again when
    // the choice arrives.
    if (! markerList.isValidIndex (index))
        return;

    const auto& marker = getMarkers()[(size_t) index];
    const bool isLoop = marker.type == TimelineMarker::Loop;

    juce::PopupMenu menu;
    menu.addSectionHeader (marker.name.isEmpty() ? juce::String ("Marker") : marker.name);
    menu.addItem (1, "Rename...");
    menu.addSeparator();

    juce::PopupMenu typeMenu;
    typeMenu.addItem (10, "Normal", true, ! isLoop);
    typeMenu.addItem (11, "Loop", true, isLoop);
    menu.addSubMenu ("Type", typeMenu);

    juce::PopupMenu repeatsMenu;

    // The offset of 100 keeps the counts clear of the other ids and must match the decoding in
    // applyMarkerMenuResult. Counts can be chosen only on a loop marker, and the current one is
    // ticked.
    for (int n : { 1, 2, 3, 4, 8, 16 })
        repeatsMenu.addItem (100 + n, "Repeat " + juce::String (n) + "x", isLoop, marker.loopRepeats == n);

    repeatsMenu.addItem (200, "Custom...", isLoop, false);
    menu.addSubMenu ("Loop Repeats", repeatsMenu, isLoop);
    menu.addSeparator();
    menu.addItem (2, "Delete");

    // Captures the index and not the marker reference, which may no longer be valid when the
    // choice arrives.
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [safeThis = juce::Component::SafePointer<TimeLine> (this), index] (int result)
                        {
                            if (safeThis != nullptr && result != 0)
                                safeThis->applyMarkerMenuResult (index, result);
                        });
}

namespace
{
/** A modal text dialog with OK (Return) and Cancel (Escape) that calls onOk with the field's text. */
void askForText (juce::Component& owner, const juce::String& title, const juce::String& message,
                 const juce::String& fieldName, const juce::String& initial, std::function<void (juce::String)> onOk)
{
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon);
    window->setLookAndFeel (&owner.getLookAndFeel());
    window->addTextEditor (fieldName, initial);
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The final true makes the window delete itself once dismissed. The callback runs before that,
    // so it can still read the text field through the raw pointer.
    window->enterModalState (true, juce::ModalCallbackFunction::create (
        [window, fieldName, onOk = std::move (onOk)] (int result)
        {
            // Cancel and Escape give 0, and the typed text is dropped.
            if (result == 1)
                onOk (window->getTextEditorContents (fieldName));
        }), true);
}
} // namespace

void TimeLine::renameMarker (int index)
{
    if (! markerList.isValidIndex (index))
        return;

    askForText (*this, "Marker Name", "Enter a new name for this marker:", "name", getMarkers()[(size_t) index].name,
                [safeThis = juce::Component::SafePointer<TimeLine> (this), index] (juce::String text)
                {
                    if (safeThis != nullptr)
                        safeThis->applyMarkerName (index, text);
                });
}

void TimeLine::setLoopRepeats (int index)
{
    if (! markerList.isValidIndex (index))
        return;

    // The field starts with the current count. OK also turns the marker into a loop marker,
    // through applyLoopRepeatsText.
    askForText (*this, "Loop Repeats", "How many times should the section from the previous marker be repeated?", "n",
                juce::String (getMarkers()[(size_t) index].loopRepeats),
                [safeThis = juce::Component::SafePointer<TimeLine> (this), index] (juce::String text)
                {
                    if (safeThis != nullptr)
                        safeThis->applyLoopRepeatsText (index, text);
                });
}

//==============================================================================
double TimeLine::pixelToTime (float x) const
{
    // At 40 pixels per second, x = 100 is 2.5 s.
    if (pixelsPerSecond > 0.0f)
        return x / pixelsPerSecond;

    // Without a zoom the whole length spans the width; a width of zero is excluded because it is
    // the divisor.
    if (lengthSeconds > 0.0 && getWidth() > 0)
        return lengthSeconds * x / getWidth();

    return 0.0;
}

float TimeLine::timeToPixel (double seconds) const
{
    // The inverse of pixelToTime. Both must pick their case in the same order, or drags would
    // drift away from what is drawn.
    if (pixelsPerSecond > 0.0f)
        return (float) (seconds * pixelsPerSecond);

    if (lengthSeconds > 0.0)
        return (float) (getWidth() * seconds / lengthSeconds);

    return 0.0f;
}

double TimeLine::snapTime (double seconds) const
{
    // A sixteenth is a quarter of a beat: 60 / 120 * 0.25 = 0.125 s at 120 beats per minute.
    if (tempo > 0.0)
        seconds = roundToMultiple (seconds, 60.0 / tempo * 0.25);

    // This rounding comes last and wins, so the result lies on the block grid and only near the
    // sixteenth: 0.125 s with blocks of 512 / 44100 s becomes 11 blocks, about 0.1277 s.
    if (const double block = currentBlockLength(); block > 0.0)
        seconds = roundToMultiple (seconds, block);

    return seconds;
}

// Keeps a dragged loop from collapsing: 0.125 s at 120 beats per minute with a block of 0.0116 s.
// Zero when neither the tempo nor the block is positive.
double TimeLine::getMinimumLoopLength() const
{
    const double sixteenth = tempo > 0.0 ? 60.0 / tempo * 0.25 : 0.0;
    return juce::jmax (sixteenth, currentBlockLength());
}

int TimeLine::markerAt (float x) const
{
    int hit = -1;
    // Starts at the reach and shrinks with each hit, so one comparison tests both the reach and
    // the nearest. For x = 103, markers at 100 and 104 give 3, then 1, and the second wins.
    float nearest = markerHitPixels;

    for (int i = 0; i < markerList.size(); ++i)
    {
        const float distance = std::abs (timeToPixel (getMarkers()[(size_t) i].position) - x);

        if (distance <= nearest)
        {
            nearest = distance;
            hit = i;
        }
    }

    return hit;
}

juce::String TimeLine::secondsToTime (int seconds)
{
    // Whole hours are dropped: 3665 becomes 65 and reads "1:05".
    const int s = seconds % 3600;
    const int minutes = s / 60;
    const int rest = s - 60 * minutes;
    return juce::String (minutes) + ":" + (rest <= 9 ? "0" : "") + juce::String (rest);
}

//==============================================================================
juce::MouseCursor::StandardCursorType TimeLine::cursorAt (float x) const
{
    if (! loopEnabled)
        return juce::MouseCursor::NormalCursor;

    const float xs = timeToPixel (loopStart), xe = timeToPixel (loopEnd);

    // The edges are tested before the inside, because their 5 pixel bands reach into the loop.
    if (std::abs (x - xs) <= loopEdgePixels || std::abs (x - xe) <= loopEdgePixels)
        return juce::MouseCursor::LeftRightResizeCursor;

    if (x >= xs && x <= xe)
        return juce::MouseCursor::DraggingHandCursor;

    return juce::MouseCursor::NormalCursor;
}

void TimeLine::pressAt (float x, bool rightButton, bool middleButton)
{
    // Leaves the drag mode at None, so the drags that follow do nothing.
    if (middleButton)
        return;

    // Markers are tested before the loop, so a marker lying on a loop edge is the one that gets
    // grabbed.
    const int hit = markerAt (x);

    // A right press opens a menu and starts no drag. The time for a new marker is snapped and kept
    // at 0 or later, since addMarker refuses positions before the start.
    if (rightButton)
    {
        if (hit >= 0)
            showMarkerContextMenu (hit, {});
        else
            showEmptyContextMenu (juce::jmax (0.0, snapTime (pixelToTime (x))), {});

        return;
    }

    if (hit >= 0)
    {
        dragMode = MarkerMove;
        dragIndex = hit;
        // Remembers where the marker was grabbed, so it does not jump to the pointer: a marker at
        // 2.0 s pressed at 2.1 s has an offset of 0.1, and a pointer at 3.1 s puts it at 3.0 s
        // before snapping.
        dragOffset = pixelToTime (x) - getMarkers()[(size_t) hit].position;
        return;
    }

    if (! loopEnabled)
        return;

    const double t = snapTime (pixelToTime (x));

    // The start edge is tested first, so it is the one taken when both edges are within reach.
    if (std::abs (x - timeToPixel (loopStart)) <= loopEdgePixels)
    {
        dragMode = LoopStart;
        dragOffset = pixelToTime (x) - loopStart;
    }
    else if (std::abs (x - timeToPixel (loopEnd)) <= loopEdgePixels)
    {
        dragMode = LoopEnd;
        dragOffset = pixelToTime (x) - loopEnd;
    }
    else if (loopStart <= t && t <= loopEnd)
    {
        dragMode = LoopMove;
        dragOffset = pixelToTime (x) - loopStart;
    }
    else
    {
        // A press outside the loop begins a new range: both ends sit at the snapped time and the
        // drag pulls the end. An empty range is not drawn.
        loopStart = loopEnd = t;
        dragMode = LoopEnd;
        dragOffset = 0.0;
        repaint();
    }
}

void TimeLine::dragTo (float x)
{
    if (dragMode == None)
        return;

    // The inner jmax keeps the limits in order should the length be negative.
    const double t = juce::jlimit (0.0, juce::jmax (0.0, lengthSeconds), pixelToTime (x));
    // The offset comes off before snapping, so the dragged edge or marker lands on the grid and
    // not the pointer.
    const double u = snapTime (t - dragOffset);
    const double minimum = getMinimumLoopLength();

    switch (dragMode)
    {
        case LoopStart:
            // The start stays at least one minimum length before the end, but the limit at 0 is
            // applied last and wins.
            loopStart = juce::jmax (0.0, juce::jmin (u, loopEnd - minimum));
            break;

        case LoopEnd:
            // The cap at the length comes first and the minimum loop length last, so the minimum
            // wins where the two conflict.
            loopEnd = juce::jmax (juce::jmin (u, lengthSeconds), loopStart + minimum);
            break;

        case LoopMove:
        {
            // The span is kept. For a loop from 2 to 4 in a length of 10, a target of 9 is held to
            // 8 and the loop becomes 8 to 10.
            const double span = loopEnd - loopStart;
            loopStart = juce::jmax (0.0, juce::jmin (u, lengthSeconds - span));
            loopEnd = loopStart + span;
            break;
        }

        case MarkerMove:
            // The index returned by move replaces dragIndex, so the next drag works on the index
            // the list gave back.
            if (markerList.isValidIndex (dragIndex))
                dragIndex = markerList.move (dragIndex, juce::jmax (0.0, juce::jmin (u, lengthSeconds)));
            break;

        case None:
            break;
    }

    repaint();
}

void TimeLine::release()
{
    if (dragMode == MarkerMove)
    {
        if (onMarkersChanged)
            onMarkersChanged();
    }
    else if (dragMode != None)
    {
        if (onLoopChanged)
            onLoopChanged (loopStart, loopEnd, loopEnabled);
    }

    // Cleared after the callbacks, so getDragMode and getDragIndex still describe the finished
    // drag inside them.
    dragIndex = -1;
    dragMode = None;
}

void TimeLine::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (WidgetImages::cursor (cursorAt ((float) e.x)));
}

void TimeLine::mouseDown (const juce::MouseEvent& e)
{
    // Only the right-button flag opens the menus: control with the left button is a left click.
    pressAt ((float) e.x, e.mods.isRightButtonDown(), e.mods.isMiddleButtonDown());
}

void TimeLine::mouseDrag (const juce::MouseEvent& e)
{
    dragTo ((float) e.x);
}

void TimeLine::mouseUp (const juce::MouseEvent&)
{
    release();
}

//==============================================================================
void TimeLine::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::darkgrey);
    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds(), 1);

    // Later code divides by the tempo and may divide by the length. Written as a negated test, it
    // also turns away NaN.
    if (! (lengthSeconds > 0.0 && tempo > 0.0 && beatUnit > 0))
        return;

    // The order sets the layers: the loop comes last, and its translucent fill tints the ruler and
    // markers beneath.
    paintRuler (g);
    paintMarkers (g);
    paintLoop (g);
}

void TimeLine::paintRuler (juce::Graphics& g)
{
    const float width = (float) getWidth(), height = (float) getHeight();
    const double beat = 60.0 / tempo;
    const double bar = beatsPerBar * beat;
    // The same fallback as in timeToPixel, so ruler lines and markers agree when no zoom is set.
    const double pps = pixelsPerSecond > 0.0f ? (double) pixelsPerSecond : width / lengthSeconds;
    const double visible = width / pps;
    const int barCount = bar > 0.0 ? (int) (visible / bar) : 0;

    int barStep = 1;

    // Doubles the step until drawn bars are at least 64 pixels apart. At 120 beats per minute in
    // four, a bar is 2 s: 80 pixels at 40 per second keeps step 1, while 20 pixels at 10 per
    // second gives step 4. The test matters because a product of zero would loop forever.
    if (bar * pps > 0.0)
        while (barStep * bar * pps < 64.0)
            barStep *= 2;

    // Finer lines appear only when no bars are skipped and there is room: a beat of 20 pixels gets
    // beat lines but no sixteenths, which need 44, or 11 pixels each.
    const bool showBeats = barStep == 1 && beat * pps >= 14.0;
    const bool showSixteenths = barStep == 1 && beat * pps >= 44.0;
    const double sixteenthPixels = beat * pps * 0.25;

    const auto sixteenthsAfter = [&] (float from)
    {
        if (! showSixteenths)
            return;

        g.setColour (juce::Colours::lightgrey);

        for (int s = 1; s <= 3; ++s)
        {
            const float sx = from + (float) (s * sixteenthPixels);

            if (sx < width)
                g.fillRect (juce::Rectangle<float> (sx, 0.0f, 1.0f, height / 6.0f));
        }

        // The callers go on to draw labels and beat lines in white, so the colour is put back.
        g.setColour (juce::Colours::white);
    };

    for (int k = 0; k <= barCount; ++k)
    {
        if (k % barStep != 0)
            continue;

        const float x = (float) (k * bar * pps);
        g.setColour (juce::Colours::white);

        if (k == 1)
            g.fillRect (juce::Rectangle<float> (x - 1.0f, 0.0f, 3.0f, height * 0.85f));
        else
            g.fillRect (juce::Rectangle<float> (x, 0.0f, 1.0f, height * 0.5f));

        sixteenthsAfter (x);
        g.drawText (juce::String (k), juce::Rectangle<int> ((int) (x - 15.0f), (int) height - 14, 30, 12),
                    juce::Justification::centred, true);

        if (! showBeats)
            continue;

        // Starts at 1 because the bar line already marks the first beat.
        for (int j = 1; j < beatsPerBar; ++j)
        {
            const float bx = x + (float) (j * beat * pps);
            g.fillRect (juce::Rectangle<float> (bx, 0.0f, 1.0f, height / 3.0f));
            sixteenthsAfter (bx);
        }
    }
}

void TimeLine::paintMarkers (juce::Graphics& g)
{
    const float width = (float) getWidth(), height = (float) getHeight();

    for (const auto& marker : getMarkers())
    {
        const float x = timeToPixel (marker.position);

        // The margin keeps a flag that reaches into view from just outside: at x = -5 its tip is
        // at 5.
        if (x < -20.0f || x > width + 20.0f)
            continue;

        const bool isLoop = marker.type == TimelineMarker::Loop;
        const juce::Colour colour (isLoop ? loopMarkerColour : normalMarkerColour);

        g.setColour (colour.withAlpha ((juce::uint8) 0xd9));
        g.fillRect (juce::Rectangle<float> (x, 0.0f, 1.5f, height));

        juce::Path flag;
        flag.addTriangle (x, 0.0f, x + 10.0f, 4.0f, x, 8.0f);
        g.setColour (colour);
        g.fillPath (flag);

        juce::String label = marker.name;

        // A loop marker shows its count after the name, as in "Verse x4", or just "x4" without a
        // name.
        if (isLoop)
            label << (label.isNotEmpty() ? " " : "") << "x" << marker.loopRepeats;

        if (label.isNotEmpty())
        {
            g.setColour (juce::Colours::white);
            g.setFont (11.0f);
            g.drawText (label, juce::Rectangle<int> ((int) (x + 12.0f), 0, 120, 12), juce::Justification::centredLeft, true);
        }
    }
}

void TimeLine::paintLoop (juce::Graphics& g)
{
    if (! loopEnabled || ! (loopEnd > loopStart))
        return;

    const float height = (float) getHeight();
    const float xs = timeToPixel (loopStart), xe = timeToPixel (loopEnd);

    // Two different times can still fall on the same pixel position; the fill is left out then,
    // but the edges are drawn.
    if (xe > xs)
    {
        g.setColour (juce::Colour (loopFillColour));
        g.fillRect (juce::Rectangle<float> (xs, 0.0f, xe - xs, height));
    }

    g.setColour (juce::Colours::green);

    juce::Path edges;
    edges.addTriangle (xs, 0.0f, xs + 8.0f, 4.0f, xs, 8.0f);
    edges.addTriangle (xe, 0.0f, xe - 8.0f, 4.0f, xe, 8.0f);
    g.fillPath (edges);
    g.fillRect (juce::Rectangle<float> (xs - 1.0f, 0.0f, 2.0f, height));
    g.fillRect (juce::Rectangle<float> (xe - 1.0f, 0.0f, 2.0f, height));

    // Leaves 10 pixels free at either end, so a loop of 20 pixels or less gets no label.
    const float w = xe - xs - 20.0f;

    if (w > 0.0f)
    {
        g.setColour (juce::Colours::white);
        g.drawText ("LOOP: " + secondsToTime ((int) loopStart) + " - " + secondsToTime ((int) loopEnd),
                    juce::Rectangle<int> ((int) (xs + 10.0f), 2, (int) w, 12), juce::Justification::centredLeft, true);
    }
}
