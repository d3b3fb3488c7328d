/*
 * Places and takes away timeline markers by name and time in seconds. Adding goes through the
 * view, while removal searches the ruler's own list and erases the first match.
 */
#include "ui/main/ArrangementMarkers.h"

#include "ui/arrangement/TimeLine.h"
#include "ui/arrangement/TrackNavigator.h"

#include <cmath>

bool ArrangementMarkers::isAvailable (TrackNavigator& view)
{
    return view.getTimeLine() != nullptr;
}

bool ArrangementMarkers::add (TrackNavigator& view, const juce::String& name, double seconds)
{
    return view.addMarker (TimelineMarker::at (seconds, name));
}

bool ArrangementMarkers::remove (TrackNavigator& view, const juce::String& name, double seconds)
{
    auto* ruler = view.getTimeLine();

    if (ruler == nullptr)
        return false;

    const auto& markers = ruler->getMarkers();

    for (size_t i = 0; i < markers.size(); ++i)
    {
        // Only a marker as this side places them: a plain one of one repeat.
        const auto& marker = markers[i];

        // Positions are compared within a microsecond, because equal times can differ in their
        // last bits after calculation.
        if (marker.name == name && std::abs (marker.position - seconds) < 1.0e-6
            && marker.type == TimelineMarker::Normal && marker.loopRepeats == 1)
            return ruler->eraseMarker ((int) i);
    }

    return false;
}
