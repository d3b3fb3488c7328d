#pragma once

class Metronome;
class SynthEditor;
class TrackNavigator;

/** What the transport buttons and the space key do to the arrangement and
    to the modules of the patch's top level: start (with a MIDI start from
    every clock), stop (with MIDI stop and gate-offs on every channel and
    note, so nothing keeps sounding), record, and back to the start. A plain
    model over the arrangement and the patch editor. Message thread. */
class TransportActions
{
public:
    static void play (TrackNavigator& arrangement, SynthEditor* editor);
    /** Stops playing and recording; when already stopped, rewinds instead. */
    static void stop (TrackNavigator& arrangement, SynthEditor* editor, Metronome* metronome);
    static void record (TrackNavigator& arrangement);
    static void rewind (TrackNavigator& arrangement);
    /** The space key: starts when stopped, else ends recording and playback. */
    static void toggle (TrackNavigator& arrangement);
};
