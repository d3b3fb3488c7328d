#pragma once

#include <juce_core/juce_core.h>

class TrackNavigator;

/** Where auto-arrange puts its section markers: the arrangement's time line.
    A narrow seam so the action names a marker by its name and position and
    removes exactly the markers it placed. Message thread. */
class ArrangementMarkers
{
public:
    /** Whether the view has a time line that holds markers. */
    static bool isAvailable (TrackNavigator& view);
    /** Adds a normal marker (one loop repeat); false when it could not be added. */
    static bool add (TrackNavigator& view, const juce::String& name, double seconds);
    /** Removes the first plain marker (one repeat) of that name within 1e-6 s
        of seconds, as add() places them; false when there is none. */
    static bool remove (TrackNavigator& view, const juce::String& name, double seconds);
};
