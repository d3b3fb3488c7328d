#pragma once

class MidiRegion;
class MidiRegionEventEditor;
class PianoRollEditor;
class TrackNavigator;

namespace docking
{
class DockManager;
}

/** Opens the MIDI editors of a region in the main window's dock: the piano
    roll in the panel "pianoroll" ("Piano Roll"), the event table in the
    panel "eventeditor" ("Event Editor"), each replacing an open one of its
    kind and joining the "mixer" panel's tabs when there is one. The piano
    roll is wired to the arrangement view when one is given: the space key
    starts and stops playback, a click on empty space moves the play
    position, the keyboard column plays notes through the project's MIDI
    input on the current track's channel, and it follows the play position.
    Message thread. */
namespace MidiEditorPanels
{
    /** Null (the editor discarded) when there is no dock. */
    PianoRollEditor* openPianoRoll (docking::DockManager* dock, TrackNavigator* view, MidiRegion& region);
    MidiRegionEventEditor* openEventEditor (docking::DockManager* dock, MidiRegion& region);

    /** The same through the application's main window (Project::mainComponent). */
    PianoRollEditor* openPianoRoll (MidiRegion& region);
    MidiRegionEventEditor* openEventEditor (MidiRegion& region);
}
