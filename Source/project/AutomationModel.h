#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

namespace wirebank::automation
{

/** One point of an automation lane. sampleTime is on the project timeline
    (project sample rate), the same scale as a track's play position. */
struct Point
{
    enum Curve { linear = 0, step = 1, hold = 2 };

    juce::int64 sampleTime = 0;
    float value = 0.0f;   // the lane views write 0..1; playback clamps
    int curve = linear;   // shape of the segment from this point to the next

    bool operator== (const Point& other) const noexcept
    {
        return sampleTime == other.sampleTime && value == other.value && curve == other.curve;
    }
};

/** A list of points in time driving one target, named by paramId. The
    points stay ascending by sampleTime. A plain value edited on the message
    thread; playback reads a copy (see Track). */
struct Lane
{
    enum Mode { read = 0, write = 1, touch = 2, latch = 3 };

    Lane() = default;
    explicit Lane (juce::String targetId) : paramId (std::move (targetId)) {}

    /** Inserts keeping the time order; a point at an existing sampleTime replaces it whole. */
    void addPoint (Point point);

    /** The value at a sample time: the first point's value up to it, the last
        point's value from it on, linear between points unless the earlier one
        steps or holds; defaultValue when the lane has no points. */
    float valueAt (juce::int64 sampleTime, float defaultValue) const noexcept;

    /** One lane read from its "Lane" element; lenient, missing parts take defaults. */
    static Lane fromValueTree (const juce::ValueTree& tree);
    juce::ValueTree toValueTree() const;

    juce::Uuid id;
    juce::String paramId;
    int mode = read;              // kept and saved; playback does not consult it
    bool sampleAccurate = false;  // kept and saved; playback does not consult it
    std::vector<Point> points;
};

/** The automation lanes of one track, in the order of creation or loading.
    A lane pointer stays valid until that lane is erased or the model is
    cleared or reloaded. Message thread. */
struct Model
{
    /** The first lane with this paramId (exact match), or a new lane appended at the end. */
    Lane* findOrCreate (const juce::String& paramId);

    /** The first lane with this paramId, or null. */
    Lane* find (const juce::String& paramId) const noexcept;

    /** Erases the lane with this id; false when there is none. */
    bool removeLane (const juce::Uuid& laneId);

    /** The "Automation" element with one "Lane" per lane. Never fails. */
    juce::ValueTree toValueTree() const;

    /** Replaces every lane by those of an "Automation" tree; any other tree leaves the model empty. */
    void fromValueTree (const juce::ValueTree& tree);

    std::vector<std::unique_ptr<Lane>> lanes;
};

} // namespace wirebank::automation
