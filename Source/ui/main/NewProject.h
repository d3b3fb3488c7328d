#pragma once

class SynthEditor;
class TrackNavigator;

/** The toolbar's New: after the unsaved-changes question, the arrangement's
    tracks and the patch go, the project is untitled again (the next save asks
    for a file) and the arrangement starts over with two audio tracks. None
    of it can be undone. A plain model over the patch editor and the
    arrangement. Message thread. */
class NewProject
{
public:
    /** False (and nothing changed) when the user keeps the unsaved project. */
    static bool start (SynthEditor& editor, TrackNavigator* arrangement);

    /** Adds audio tracks, each with its inputs, track bridge and output in
        the patch, until the arrangement holds two tracks of any kind; stops
        at the first that cannot be built. Then the undo history is cleared,
        so the default tracks cannot be undone. Nothing without a root patch. */
    static void ensureDefaultAudioTracks (SynthEditor& editor, TrackNavigator& arrangement);

    static constexpr int defaultTrackCount = 2;
};
