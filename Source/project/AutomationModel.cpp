/*
 * Keeps automation points in time order, reads values between them and converts lanes to and from
 * a ValueTree. Reading a value is a binary search, so it is right only while the points ascend by
 * sampleTime: inserting keeps that order, and loading restores it with one sort at the end. Modes
 * and curves are saved as words, and the paired name functions must stay exact inverses for a
 * saved lane to load unchanged.
 */
#include "project/AutomationModel.h"

#include <cmath>

#include <algorithm>

namespace wirebank::automation
{

namespace
{
// Writer and reader share these names, so they are part of the saved format. After renaming one,
// trees saved earlier would no longer match and their lanes or points would be left out on
// loading.
const juce::Identifier automationType ("Automation");
const juce::Identifier laneType ("Lane");
const juce::Identifier pointsType ("Points");
const juce::Identifier pointType ("P");

// A value outside the enum is saved as "read", so it comes back as Lane::read.
juce::String modeName (int mode)
{
    switch (mode)
    {
        case Lane::write: return "write";
        case Lane::touch: return "touch";
        case Lane::latch: return "latch";
        default:          return "read";
    }
}

// The comparison is exact and case-sensitive; empty or unknown text falls back to read.
int modeFromName (const juce::String& text)
{
    if (text == "write") return Lane::write;
    if (text == "touch") return Lane::touch;
    if (text == "latch") return Lane::latch;
    return Lane::read;
}

juce::String curveName (int curve)
{
    switch (curve)
    {
        case Point::step: return "step";
        case Point::hold: return "hold";
        default:          return "linear";
    }
}

int curveFromName (const juce::String& text)
{
    if (text == "step") return Point::step;
    if (text == "hold") return Point::hold;
    return Point::linear;
}
} // namespace

//==============================================================================
void Lane::addPoint (Point point)
{
    // Finds the first point not earlier than the new one. With points at 0, 500 and 1000, a point
    // at 250 goes in before 500, while one at 500 finds its equal and overwrites it.
    auto position = std::lower_bound (points.begin(), points.end(), point.sampleTime,
                                      [] (const Point& p, juce::int64 t) { return p.sampleTime < t; });

    if (position != points.end() && position->sampleTime == point.sampleTime)
        *position = point;
    else
        points.insert (position, point);
}

float Lane::valueAt (juce::int64 sampleTime, float defaultValue) const noexcept
{
    if (points.empty())
        return defaultValue;

    // Together with the check against the last point, this guarantees that the search below has a
    // point on both sides, so both next and next - 1 can be dereferenced.
    if (sampleTime <= points.front().sampleTime)
        return points.front().value;

    if (sampleTime >= points.back().sampleTime)
        return points.back().value;

    // The first point strictly later than sampleTime. At exactly the time of a middle point, that
    // point becomes previous, so its own value and curve apply.
    const auto next = std::upper_bound (points.begin(), points.end(), sampleTime,
                                        [] (juce::int64 t, const Point& p) { return t < p.sampleTime; });
    const auto& previous = *(next - 1);

    // Step and hold give the same value here; they differ only in the name that is saved.
    if (previous.curve == Point::step || previous.curve == Point::hold)
        return previous.value;

    if (next->sampleTime == previous.sampleTime)
        return previous.value;

    // The subtraction is done in 64-bit integers before the conversion, because a float cannot
    // hold large sample positions exactly. From 0 at time 0 to 1 at time 1000, time 250 gives a
    // fraction of 0.25.
    const float fraction = (float) (sampleTime - previous.sampleTime) / (float) (next->sampleTime - previous.sampleTime);
    return previous.value + (next->value - previous.value) * fraction;
}

juce::ValueTree Lane::toValueTree() const
{
    juce::ValueTree lane (laneType);
    lane.setProperty ("id", id.toDashedString(), nullptr);
    lane.setProperty ("paramId", paramId, nullptr);
    lane.setProperty ("mode", modeName (mode), nullptr);
    lane.setProperty ("sampleAccurate", sampleAccurate, nullptr);

    juce::ValueTree pointList (pointsType);

    for (const auto& point : points)
    {
        juce::ValueTree p (pointType);
        p.setProperty ("t", point.sampleTime, nullptr);
        // Widening a float to double is exact, so loading gets the same float back.
        p.setProperty ("v", (double) point.value, nullptr);
        p.setProperty ("c", curveName (point.curve), nullptr);
        pointList.appendChild (p, nullptr);
    }

    lane.appendChild (pointList, nullptr);
    return lane;
}

Lane Lane::fromValueTree (const juce::ValueTree& tree)
{
    Lane lane;
    // A missing id reads as the all-zero id, as the UUID-from-text conversion gives.
    lane.id = juce::Uuid (tree.getProperty ("id").toString());
    lane.paramId = tree.getProperty ("paramId").toString();
    lane.mode = modeFromName (tree.getProperty ("mode").toString());
    lane.sampleAccurate = tree.hasProperty ("sampleAccurate") && (bool) tree.getProperty ("sampleAccurate");

    // Without this child the tree is invalid and has no children, so the loop does not run and the
    // lane stays empty.
    const auto pointList = tree.getChildWithName (pointsType);

    for (const auto& child : pointList)
    {
        Point point;
        point.sampleTime = child.hasProperty ("t") ? (juce::int64) child.getProperty ("t") : 0;
        // A value that is no finite number counts as missing.
        const auto value = child.hasProperty ("v") ? (double) child.getProperty ("v") : 0.0;
        point.value = std::isfinite (value) ? (float) value : 0.0f;
        point.curve = curveFromName (child.getProperty ("c").toString());
        lane.points.push_back (point);
    }

    // The points arrive in the order of the tree, which need not be by time, and valueAt depends
    // on that order. Unlike addPoint, this keeps points that share a time.
    std::sort (lane.points.begin(), lane.points.end(),
               [] (const Point& a, const Point& b) { return a.sampleTime < b.sampleTime; });
    return lane;
}

//==============================================================================
Lane* Model::findOrCreate (const juce::String& paramId)
{
    if (auto* existing = find (paramId))
        return existing;

    // The vector may move its unique_ptrs when it grows, but the lanes themselves stay where they
    // are, which keeps earlier returned pointers usable.
    lanes.push_back (std::make_unique<Lane> (paramId));
    return lanes.back().get();
}

Lane* Model::find (const juce::String& paramId) const noexcept
{
    for (const auto& lane : lanes)
        if (lane->paramId == paramId)
            return lane.get();

    return nullptr;
}

bool Model::removeLane (const juce::Uuid& laneId)
{
    const auto it = std::find_if (lanes.begin(), lanes.end(), [&] (const auto& lane) { return lane->id == laneId; });

    if (it == lanes.end())
        return false;

    // Destroys the lane, so pointers to it dangle from here on; the others keep their order and
    // address.
    lanes.erase (it);
    return true;
}

juce::ValueTree Model::toValueTree() const
{
    juce::ValueTree tree (automationType);
    tree.setProperty ("version", 1, nullptr);

    for (const auto& lane : lanes)
        tree.appendChild (lane->toValueTree(), nullptr);

    return tree;
}

void Model::fromValueTree (const juce::ValueTree& tree)
{
    // Clearing comes before the type check, so a rejected tree also ends every lane pointer handed
    // out earlier.
    lanes.clear();

    if (! tree.isValid() || ! tree.hasType (automationType))
        return;

    for (const auto& child : tree)
        if (child.hasType (laneType))
            lanes.push_back (std::make_unique<Lane> (Lane::fromValueTree (child)));
}

} // namespace wirebank::automation
