/*
 * Works out where cables meet pins, builds the shape of a cable under the mouse and tests
 * distances and crossings. Pin positions are relative to their module, so the module's own
 * position is added to reach the canvas; layoutCables() uses the same end points to update stored
 * cables.
 */
#include "ui/patch/CableGeometry.h"

#include "graph/Connection.h"
#include "graph/Module.h"
#include "graph/Pin.h"

float CableGeometry::distanceToSegment (juce::Point<float> p, juce::Point<float> a, juce::Point<float> b) noexcept
{
    const auto ab = b - a;
    const auto lengthSquared = ab.x * ab.x + ab.y * ab.y;

    // When a and b coincide the projection would divide by zero, so the distance to the ends is
    // used instead.
    if (lengthSquared > 0.0f)
    {
        // Position of the perpendicular foot along a..b. For a (0, 0), b (10, 0), p (5, 3) gives t
        // = 0.5 and distance 3; p (14, 3) gives t = 1.4, so the nearer end b decides, at distance
        // 5.
        const auto t = ((p - a).x * ab.x + (p - a).y * ab.y) / lengthSquared;

        if (t >= 0.0f && t <= 1.0f)
            return p.getDistanceFrom (a + ab * t);
    }

    return juce::jmin (p.getDistanceFrom (a), p.getDistanceFrom (b));
}

bool CableGeometry::segmentsIntersect (juce::Point<float> a1, juce::Point<float> a2,
                                       juce::Point<float> b1, juce::Point<float> b2) noexcept
{
    return juce::Line<float> (a1, a2).intersects (juce::Line<float> (b1, b2));
}

juce::Point<int> CableGeometry::cableEnd (const Module& module, const Pin& pin) noexcept
{
    return { module.getX() + pin.x, module.getY() + pin.y + pinSize / 2 };
}

juce::Point<int> CableGeometry::pinCentre (const Module& module, const Pin& pin) noexcept
{
    return { module.getX() + pin.x + pinSize / 2, module.getY() + pin.y + pinSize / 2 };
}

juce::Path CableGeometry::draggedCableOutline (juce::Point<int> start, juce::Point<int> end)
{
    const auto x1 = (float) start.x, y1 = (float) start.y;
    const auto x2 = (float) end.x, y2 = (float) end.y;
    const auto dx = x2 - x1, dy = y2 - y1;

    juce::Path centreLine;
    centreLine.startNewSubPath (x1, y1);
    // The two curves join at the midpoint: from (0, 0) to (100, 40) they meet at (50, 20).
    centreLine.cubicTo (x1, y1, x1 + 0.3f * dx, y1, x1 + 0.5f * dx, y1 + 0.5f * dy);
    centreLine.cubicTo (x1 + 0.5f * dx, y1 + 0.5f * dy, x2 - 0.3f * dx, y2, x2, y2);

    juce::Path outline;
    juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (outline, centreLine);
    return outline;
}

void CableGeometry::layoutCables (Module& container)
{
    if (container.connections == nullptr)
        return;

    for (auto* cable : *container.connections)
    {
        if (cable == nullptr || cable->sourceModule == nullptr || cable->targetModule == nullptr
            || cable->sourcePin == nullptr || cable->targetPin == nullptr)
            continue;

        cable->startPoint = cableEnd (*cable->sourceModule, *cable->sourcePin);
        cable->endPoint = cableEnd (*cable->targetModule, *cable->targetPin);
        cable->resized();
    }
}
