#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

class MasterChannelPanel;
class MixerPanel;
class Module;
class Track;
class TrackIn;

/** The mixer's side of the tracks file: which strip plays each track and
    which of the patch's plug-in modules sit in that strip's insert slots.

    Each "Track" element gets one "FXSlots" element holding a "Slot"
    {"index" 0..3, "moduleIndex"} per occupied slot. The plug-in modules
    themselves (and the cables through them) are saved with the patch; this
    only says which slot holds which, so an open can put slots back that the
    cables alone cannot tell apart (the order survives, empty slots between
    them do not).

    Message thread. Slot changes are made under the engine lock by the strip's
    insert chain. */
class TrackStripSlots
{
public:
    /** The "FXSlots" element of the first strip bound to track (strips in
        MixerPanel::getChannels order), without a slot that holds the track's
        own instrument; an invalid tree when no strip is bound to it. */
    static juce::ValueTree createFXSlots (const MixerPanel& panel, const Track& track);

    /** Appends createFXSlots of tracks[i] to the i-th child of tracksTree, for
        every i below the number of tracks, the tree's children and
        rootChildCount (the patch's root-level module count). */
    static void appendFXSlots (const MixerPanel& panel, juce::ValueTree& tracksTree,
                               const std::vector<Track*>& tracks, int rootChildCount);

    /** After an open: binds the track of every root-level TrackIn to the first
        strip fed by that TrackIn (or holding the track's instrument in a slot),
        and fills the strip's slots from the TrackIn's "Track" element (the
        i-th child of tracksTree belongs to the i-th root-level TrackIn).
        Every entry that cannot be used leaves its slot empty and is named in
        the failure returned; everything else is applied. */
    static juce::Result bindStrips (MixerPanel& panel, Module& root, const juce::ValueTree& tracksTree);

    /** The same with the "Track" element of each TrackIn given by elementFor
        (an invalid tree: the TrackIn has none). */
    static juce::Result bindStrips (MixerPanel& panel, Module& root,
                                    const std::function<juce::ValueTree (const TrackIn&)>& elementFor);

    /** Empties the strip's four slots and fills them from the "Slot" children
        of fxSlots with root-level plug-in modules, then, for a track whose
        instrument has four pins or more, makes the instrument's third and
        fourth pins the chain's source. A slot entry with a missing, malformed
        or out-of-range index, a module index that names no plug-in module of
        the root, or a module already placed (in this strip or another) is
        skipped and named in the failure; the other entries still apply.
        Nothing changes when the strip has no track or editor, or owns its
        inserts (master and bus strips). */
    static juce::Result applyFXSlots (MasterChannelPanel& strip, const juce::ValueTree& fxSlots, Module& root);
};
