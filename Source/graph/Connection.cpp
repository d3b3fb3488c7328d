/*
 * Turns a cable's two end points into a filled stroke outline that serves both painting and hit
 * testing. The outline is rebuilt in resized() alone, so moved end points show only after that has
 * run. The destructor removes each pin from the other's list, but the constructor does not add
 * them.
 */
#include "graph/Connection.h"

#include "graph/Pin.h"

#include <algorithm>

namespace
{
    void unlink (Pin* holder, const Pin* linked)
    {
        if (holder == nullptr)
            return;

        auto& list = holder->connections;
        // Removes all entries for the linked pin, so a pair listed twice is fully unlinked.
        list.erase (std::remove (list.begin(), list.end(), linked), list.end());
    }
}

Connection::Connection (Module* source, Pin* sourcePinToUse, Module* target, Pin* targetPinToUse)
    : sourceModule (source), sourcePin (sourcePinToUse), targetModule (target), targetPin (targetPinToUse)
{
    path.setUsingNonZeroWinding (true);
}

Connection::~Connection()
{
    unlink (sourcePin, targetPin);
    unlink (targetPin, sourcePin);
}

void Connection::paint (juce::Graphics& g)
{
    if (! path.isEmpty() && ! g.isClipEmpty())
        g.fillPath (path);
}

void Connection::resized()
{
    path.clear();

    const auto start = startPoint.toFloat();
    const auto end = endPoint.toFloat();
    const auto dx = end.x - start.x;
    const auto dy = end.y - start.y;
    const juce::Point<float> middle (start.x + dx / 2.0f, start.y + dy / 2.0f);

    juce::Path curve;
    curve.startNewSubPath (start);
    // From (0, 0) to (100, 40) the control points are (25, 0) and (75, 40), and the curves meet at
    // (50, 20).
    curve.cubicTo (start, { start.x + dx / 4.0f, start.y }, middle);
    curve.cubicTo (middle, { end.x - dx / 4.0f, end.y }, end);

    juce::PathStrokeType (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (path, curve, juce::AffineTransform(), 1.0f);
}

bool Connection::isHitAt (juce::Point<int> p) const
{
    // 5.0f is the curve-flattening tolerance, not extra reach around the stroke.
    return path.contains (p.toFloat(), 5.0f);
}

bool Connection::joins (const Pin* a, const Pin* b) const noexcept
{
    return (sourcePin == a && targetPin == b) || (sourcePin == b && targetPin == a);
}
