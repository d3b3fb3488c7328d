#pragma once

#include "project/AddTrackAction.h"

class MainMenuHost;

/** The Edit and Region menu items that act on the arrangement: adding
    tracks and clips, the region edits, Import Stems and Detect BPM. Items
    that need the arrangement view, a selected track or a region do nothing
    without it. Message thread. */
class ArrangementMenuActions
{
public:
    /** Runs the item when it is one of these; false for any other number. */
    static bool perform (MainMenuHost& host, int itemId);

    /** Opens the view first, then adds the track as one undoable step. */
    static void addTrack (MainMenuHost& host, AddTrackAction::Type type, const juce::String& name, const juce::File& moduleFile);

    /** One 4/4 bar at tempo (beats per minute), in samples at sampleRate. */
    static juce::int64 barLength (double sampleRate, double tempo);

    /** A sixteenth note at tempo, in whole samples at sampleRate. */
    static int sixteenthLength (double sampleRate, double tempo);

    static constexpr const char* stemsChooserTitle = "Select a folder containing stems...";

private:
    static void importStemsFromFolder (MainMenuHost& host);
    static void detectTempoOfRegion (MainMenuHost& host);
};
