/*
 * Maps automation points between model units (sample time, value 0 to 1) and pixels, and turns
 * mouse and key input into edits of the shown lane. A press picks a mode and fills the drag slots,
 * drags act on that mode, and the release clears both. The selection holds indexes into the lane's
 * points, so code that adds or removes points has to rebuild it, while the slots follow points by
 * sample time. Point edits end in changed(), which informs the track and repaints.
 */
#include "ui/arrangement/AutomationLane.h"

#include "project/Project.h"
#include "project/Track.h"

#include <cmath>

using wirebank::automation::Lane;
using wirebank::automation::Point;

AutomationLane::AutomationLane (Track* owner, double rate) : track (owner), sampleRate (rate)
{
    setOpaque (false);
    // Clicks pass through to whatever lies below until setEditing (true) turns them on.
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (true);
}

AutomationLane::~AutomationLane() = default;

void AutomationLane::showLane (Lane* lane)
{
    // Selection and slots refer to the points of the old lane and would pick unrelated points in
    // the new one, so they are dropped along with any running drag.
    currentLane = lane;
    selection.clear();
    dragSlots.clear();
    dragMode = 0;
    rubberBandActive = false;
    repaint();
}

void AutomationLane::setEditing (bool shouldEdit)
{
    editing = shouldEdit;
    setVisible (shouldEdit);
    // The second argument concerns child components, which get no clicks in either state.
    setInterceptsMouseClicks (shouldEdit, false);

    if (shouldEdit)
    {
        setAlwaysOnTop (true);
        toFront (false);
    }

    repaint();
}

void AutomationLane::changed()
{
    // Edits of the fallback lane do not reach the track, since they belong to no model lane.
    if (track != nullptr && currentLane != nullptr)
        track->automationChanged();

    repaint();
}

//==============================================================================
float AutomationLane::usableHeight() const noexcept
{
    // Leaves 16 pixels above the curve for the title and 2 below. The result is at least 1, so
    // valueOfY and mouseDrag can divide by it.
    return getHeight() < 20 ? 1.0f : (float) (getHeight() - 18);
}

int AutomationLane::xOfTime (juce::int64 time) const noexcept
{
    // Truncates to whole pixels, so neighbouring sample times share an x: at 44100 Hz and zoom 40,
    // sample 22050 and the thousand or so after it give 20.
    return sampleRate > 0.0 ? (int) ((double) time / sampleRate * zoom) : 0;
}

float AutomationLane::yOfValue (float value) const noexcept
{
    // Value 1 lies at y 16 and value 0 at the bottom of the usable height: in a lane 118 pixels
    // high, 0.25 lands at 91.
    return usableHeight() * (1.0f - juce::jlimit (0.0f, 1.0f, value)) + 16.0f;
}

juce::int64 AutomationLane::timeOfX (int x) const noexcept
{
    if (zoom <= 0.0f)
        return 0;

    const auto time = (juce::int64) ((double) x / zoom * sampleRate);
    // Positions left of the lane's start count as time 0.
    return time < 1 ? 0 : time;
}

float AutomationLane::valueOfY (int y) const noexcept
{
    return juce::jlimit (0.0f, 1.0f, 1.0f - ((float) y - 16.0f) / usableHeight());
}

// Rounds to the nearest grid line and hands the time back unchanged when snapping is off or when
// the project, its tempo or an audio device's rate is unavailable.
juce::int64 AutomationLane::applySnap (juce::int64 time) const
{
    auto* project = Project::getInstance();

    if (project == nullptr || ! project->snapToGrid)
        return time;

    double rate = 0.0;

    if (project->deviceManager != nullptr)
        if (auto* device = project->deviceManager->getCurrentAudioDevice())
            rate = device->getCurrentSampleRate();

    const double tempo = project->tempo.load();

    if (tempo <= 0.0 || rate <= 0.0)
        return time;

    // A bar is taken as four beats. At 44100 Hz and tempo 120 a beat is 22050 samples; below zoom
    // 100 the grid is 88200, and time 100000 snaps to 88200.
    const double grid = rate * 60.0 / tempo * (zoom < 100.0f ? 4.0 : 1.0);

    if (grid <= 0.0)
        return time;

    return (juce::int64) std::llround ((double) std::llround ((double) time / grid) * grid);
}

int AutomationLane::hitTest (juce::Point<int> position) const
{
    const auto& points = currentLane != nullptr ? currentLane->points : fallbackLane.points;
    int best = -1;
    // Distances are squared, so the first limit of 37 admits a radius of 6 pixels: offsets 4 and 4
    // give 32 and hit, 5 and 4 give 41 and miss. On a tie the lower index wins.
    int bestDistance = 37;

    for (size_t i = 0; i < points.size(); ++i)
    {
        const int dx = xOfTime (points[i].sampleTime) - position.x;

        if (std::abs (dx) > 6)
            continue;

        const int dy = (int) yOfValue (points[i].value) - position.y;
        const int distance = dx * dx + dy * dy;

        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = (int) i;
        }
    }

    return best;
}

void AutomationLane::insertPoint (const Point& point)
{
    getShownLane().addPoint (point);
}

// Looks at horizontal distance alone, so a right click removes a point at that x whatever its
// height. Nothing happens when no point lies within 6 pixels.
void AutomationLane::removeNearest (juce::int64 time, int)
{
    auto& points = getShownLane().points;

    if (points.empty())
        return;

    int chosen = -1;

    if (sampleRate <= 0.0)
    {
        // Without a sample rate times have no x to compare, so the last point is taken.
        chosen = (int) points.size() - 1;
    }
    else
    {
        const int x0 = (int) ((double) time / sampleRate * zoom);
        int bestDifference = 7;

        for (size_t i = 0; i < points.size(); ++i)
        {
            const int difference = std::abs (xOfTime (points[i].sampleTime) - x0);

            // Accepting equality lets the later of two equally near points win.
            if (difference <= 6 && difference <= bestDifference)
            {
                bestDifference = difference;
                chosen = (int) i;
            }
        }
    }

    if (chosen < 0)
        return;

    const auto chosenTime = points[(size_t) chosen].sampleTime;
    // The point is erased by its time, so of several points at the same time the first one goes;
    // the selection must be shifted from that index, not from the chosen one.
    const auto it = std::find_if (points.begin(), points.end(), [chosenTime] (const Point& p) { return p.sampleTime == chosenTime; });
    const int removed = (int) (it - points.begin());
    points.erase (it);

    std::set<int> rebuilt;

    // Indexes above the gap move down by one: with 4 removed, a selection of 1, 4, 6 becomes 1, 5.
    for (int index : selection)
        if (index != removed)
            rebuilt.insert (index > removed ? index - 1 : index);

    selection = std::move (rebuilt);
    changed();
}

void AutomationLane::captureDragSlotsForSelected()
{
    dragSlots.clear();
    const auto& points = getShownLane().points;

    for (int index : selection)
        if (juce::isPositiveAndBelow (index, (int) points.size()))
        {
            const auto& p = points[(size_t) index];
            // The initial pair stays fixed for the whole drag as its reference; the current pair
            // records where the last drag step put the point.
            dragSlots.push_back ({ p.sampleTime, p.value, p.sampleTime, p.value });
        }
}

//==============================================================================
void AutomationLane::mouseDown (const juce::MouseEvent& e)
{
    if (! editing)
        return;

    // Without the focus the Delete keys and select-all would not reach keyPressed.
    grabKeyboardFocus();
    const auto position = e.getPosition();

    if (e.mods.isRightButtonDown())
    {
        removeNearest (timeOfX (position.x));
        repaint();
        return;
    }

    // Tested before the rubber band, so Shift on a point toggles it while Shift on empty ground
    // starts a band.
    if (const int hit = hitTest (position); hit >= 0)
    {
        if (e.mods.isShiftDown() || e.mods.isCommandDown())
        {
            // erase returns the number removed, so a zero means the point was not selected and has
            // to be added.
            if (! selection.erase (hit))
                selection.insert (hit);
        }
        else if (selection.count (hit) == 0)
        {
            // A plain press on an already selected point skips this and keeps the group, so
            // several points can be dragged together.
            selection = { hit };
        }
    }
    else if (e.mods.isShiftDown() || e.mods.isAltDown())
    {
        rubberBandActive = true;
        rubberBandStart = rubberBandEnd = position;
        dragMode = 2;
        repaint();
        return;
    }
    else
    {
        selection.clear();
        auto time = applySnap (timeOfX (position.x));
        // The number of samples one pixel covers, 1102 at 44100 Hz and zoom 40; time 50000 then
        // drops to 49590. The floor of 1 below keeps the remainder from dividing by zero.
        auto step = (juce::int64) (sampleRate / juce::jmax (1.0f, zoom));

        if (step < 2)
            step = 1;

        time -= time % step;
        insertPoint ({ time, valueOfY (position.y), Point::linear });

        const auto& points = getShownLane().points;
        // insertPoint does not report where the point landed, so its index is looked up by time.
        const auto it = std::find_if (points.begin(), points.end(), [time] (const Point& p) { return p.sampleTime == time; });
        selection.insert ((int) (it - points.begin()));
        changed();
    }

    // Reached after a hit as well as after a new point, so a freshly added point can be dragged in
    // the same gesture.
    dragMode = 1;
    dragStart = position;
    captureDragSlotsForSelected();
    repaint();
}

void AutomationLane::mouseDrag (const juce::MouseEvent& e)
{
    if (! editing)
        return;

    const auto position = e.getPosition();

    if (e.mods.isRightButtonDown())
    {
        removeNearest (timeOfX (position.x));
        repaint();
        return;
    }

    auto& lane = getShownLane();

    if (dragMode == 1)
    {
        if (dragSlots.empty())
            return;

        // The dragged points are taken out together before the first is put back. In a single
        // loop, a point just placed could be erased by a later slot whose old time equals its new
        // one.
        for (const auto& slot : dragSlots)
        {
            const auto it = std::find_if (lane.points.begin(), lane.points.end(),
                                          [&] (const Point& p) { return p.sampleTime == slot.currentTime; });
            if (it != lane.points.end())
                lane.points.erase (it);
        }

        const int dx = position.x - dragStart.x;
        const int dy = position.y - dragStart.y;

        for (auto& slot : dragSlots)
        {
            // Starts from the initial place plus the total mouse travel, not from the previous
            // step, so rounding and snapping do not add up during a drag. An x of 20 moved by 15
            // at zoom 40 and 44100 Hz gives sample 38587.
            const int x0 = xOfTime (slot.initialTime);
            const int y0 = (int) yOfValue (slot.initialValue);
            auto raw = zoom > 0.0f ? (juce::int64) (sampleRate * (double) (x0 + dx) / zoom) : 0;

            if (raw <= 0)
                raw = 0;

            auto time = applySnap (raw);

            if (time < 0)
                time = 0;

            const float value = juce::jlimit (0.0f, 1.0f, 1.0f - ((float) (y0 + dy) - 16.0f) / usableHeight());
            lane.addPoint ({ time, value, Point::linear });
            slot.currentTime = time;
            slot.currentValue = value;
        }

        // Putting points back can change their order, so the indexes are found again from the
        // slots' current times.
        selection.clear();

        for (size_t i = 0; i < lane.points.size(); ++i)
            for (const auto& slot : dragSlots)
                if (lane.points[i].sampleTime == slot.currentTime)
                    selection.insert ((int) i);

        changed();
    }
    else if (dragMode == 2)
    {
        rubberBandEnd = position;

        // Without these keys the selection follows the band as it grows and shrinks; with them,
        // points it has touched stay selected.
        if (! (e.mods.isShiftDown() || e.mods.isCommandDown()))
            selection.clear();

        const auto area = juce::Rectangle<int> (rubberBandStart, rubberBandEnd);

        for (size_t i = 0; i < lane.points.size(); ++i)
        {
            const int x = xOfTime (lane.points[i].sampleTime);
            const int y = (int) yOfValue (lane.points[i].value);

            // The right and bottom edges are excluded, so a band without width or height selects
            // nothing.
            if (x >= area.getX() && x < area.getRight() && y >= area.getY() && y < area.getBottom())
                selection.insert ((int) i);
        }

        repaint();
    }
}

void AutomationLane::mouseUp (const juce::MouseEvent&)
{
    if (dragMode == 2)
        rubberBandActive = false;

    dragMode = 0;
    // Empty slots make further move steps return early until a new press fills them.
    dragSlots.clear();
    repaint();
}

// Returns true for the keys it uses, which stops them from going on to parent components.
bool AutomationLane::keyPressed (const juce::KeyPress& key)
{
    if (! editing)
        return false;

    const auto mods = key.getModifiers();
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown());

    if ((key.getKeyCode() == juce::KeyPress::backspaceKey || key.getKeyCode() == juce::KeyPress::deleteKey) && plain)
    {
        auto& points = getShownLane().points;
        // Times are collected first because each erase shifts the indexes behind it.
        std::vector<juce::int64> times;

        for (int index : selection)
            if (juce::isPositiveAndBelow (index, (int) points.size()))
                times.push_back (points[(size_t) index].sampleTime);

        for (auto time : times)
        {
            const auto it = std::find_if (points.begin(), points.end(), [time] (const Point& p) { return p.sampleTime == time; });

            if (it != points.end())
                points.erase (it);
        }

        const bool removedAny = ! times.empty();
        selection.clear();

        // With nothing selected the key is still consumed, but the track is not told of a change.
        if (removedAny)
            changed();

        repaint();
        return true;
    }

    if (mods.isCommandDown() && ! mods.isShiftDown() && ! mods.isAltDown()
        && (key.getKeyCode() == 'A' || key.getKeyCode() == 'a'))
    {
        selection.clear();

        for (int i = 0; i < (int) getShownLane().points.size(); ++i)
            selection.insert (i);

        repaint();
        return true;
    }

    return false;
}

//==============================================================================
void AutomationLane::paint (juce::Graphics& g)
{
    if (! editing)
        return;

    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x33));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText ("Automation", 4, 2, getWidth() - 8, 14, juce::Justification::topLeft, true);

    const auto& points = getShownLane().points;

    if (points.empty())
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x59));
        g.drawText ("Mit der Maus zeichnen", getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    const auto clip = g.getClipBounds();
    // The range is widened by 4 pixels on both sides because a point's square reaches 3.5 pixels
    // beyond its centre.
    const auto start = zoom > 0.0f ? juce::jmax ((juce::int64) 0, (juce::int64) ((double) juce::jmax (clip.getX() - 4, 0) / zoom * sampleRate)) : 0;
    const auto end = zoom > 0.0f ? juce::jmax ((juce::int64) 0, (juce::int64) ((double) (clip.getRight() + 4) / zoom * sampleRate)) : 0;

    // Narrows drawing to the last point before the clip through the first one after it, so
    // segments crossing its edges are drawn. This relies on time order: for times 0, 100, 200, 300
    // and a clip from 150 to 250, indexes 1 to 3 remain.
    size_t first = 0, last = points.size() - 1;

    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].sampleTime < start)
            first = i;

    for (size_t i = points.size(); i-- > 0;)
        if (points[i].sampleTime > end)
            last = i;

    juce::Path curve;

    for (size_t i = first; i <= last; ++i)
    {
        const juce::Point<float> p ((float) xOfTime (points[i].sampleTime), yOfValue (points[i].value));

        if (i == first)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }

    const auto green = juce::Colour (0xff3ed16a);
    g.setColour (green);
    g.strokePath (curve, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // Squares come after the curve so that they cover it.
    for (size_t i = first; i <= last; ++i)
    {
        const juce::Rectangle<float> square ((float) xOfTime (points[i].sampleTime) - 3.5f, yOfValue (points[i].value) - 3.5f, 7.0f, 7.0f);
        g.setColour (selection.count ((int) i) > 0 ? juce::Colours::yellow : green);
        g.fillRect (square);
        g.setColour (juce::Colours::black);
        g.drawRect (square, 1.0f);
    }

    if (rubberBandActive)
    {
        const auto band = juce::Rectangle<int> (rubberBandStart, rubberBandEnd).toFloat();
        g.setColour (juce::Colours::yellow.withAlpha ((juce::uint8) 0x26));
        g.fillRect (band);
        g.setColour (juce::Colours::yellow.withAlpha ((juce::uint8) 0xb2));
        g.drawRect (band, 1.0f);
    }
}
