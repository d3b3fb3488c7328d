#pragma once

#include <vector>

class Connection;
class Module;
class Pin;
class SynthEditor;
class Track;
class TrackNavigator;

/** What adding and deleting a track share: the next free MIDI channel, the
    binding of a track to its output's mixer strip, and taking a track's
    modules and pin links out of the patch and putting the same objects back.
    Message thread; the callers hold the engine lock around the patch changes. */
class TrackUtil
{
public:
    /** One entry of a pin's list of linked pins. */
    struct PinLink
    {
        Pin* holder = nullptr;
        Pin* linked = nullptr;
    };

    /** The smallest channel 1..16 that no MIDI or instrument track uses; 1 when all are taken. */
    static int getNextFreeMidiChannel (TrackNavigator* navigator);

    /** The row for a new track's modules: 30 below the lowest child of the
        editor's root, 40 when the root has no children. */
    static int rowBelowModules (const SynthEditor& editor);

    /** Binds track to the strip of an AudioOut or AuxOut output (the strip takes
        the track's name and the track the strip's inserts); otherwise nothing. */
    static void LinkTrackToMixerPanel (Track* track, Module* output, SynthEditor* editor);

    /** Every strip bound to track forgets it, so no strip keeps a track that may be deleted. */
    static void releaseStrips (SynthEditor* editor, const Track* track);

    /** A new audio lane with its patch: two device inputs on the next free
        pair, a TrackIn bridge and an output bound to a mixer strip, wired.
        Named "Audio " and the lane count plus one. Null when the bridge
        cannot be made or an argument is missing. Message thread. */
    static Track* createAudioTrack (SynthEditor* editor, TrackNavigator* navigator, Module* parent);

    /** The Mixer lists the track again / no longer. */
    static void registerWithMixer (Track* track);
    static void unregisterFromMixer (Track* track);

    /** Takes the modules out of the root, the editor, the selection, the
        broadcasts and the mixer panel (strips); nothing is deleted. */
    static void takeOut (SynthEditor& editor, const std::vector<Module*>& modules);

    /** Puts the same modules back at the end of the root and gives device,
        aux and bus modules new strips. */
    static void putBack (SynthEditor& editor, const std::vector<Module*>& modules);

    /** Deletes cables held out of the patch. Their ends on modules that stayed
        in the patch were unlinked when the cables were taken out, and those
        modules may be gone by now, so only the ends on owned modules are touched. */
    static void deleteCables (const std::vector<Connection*>& cables, const std::vector<Module*>& ownedModules);

    static void unlink (const std::vector<PinLink>& links);
    static void relink (const std::vector<PinLink>& links);

    TrackUtil() = delete;
};
