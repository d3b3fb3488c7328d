#include "ui/main/ArrangementMarkers.h"

#include "ui/arrangement/TrackNavigator.h"

// The arrangement view of this version keeps no markers: auto-arrange then
// builds the song without them.
bool ArrangementMarkers::isAvailable (TrackNavigator&)                               { return false; }
bool ArrangementMarkers::add (TrackNavigator&, const juce::String&, double)           { return false; }
bool ArrangementMarkers::remove (TrackNavigator&, const juce::String&, double)        { return false; }
