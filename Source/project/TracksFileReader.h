#pragma once

#include "project/TracksFileWriter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <vector>

class MixerPanel;
class Module;
class PluginModule;
class Track;
class TrackIn;
class TrackNavigator;

/** Restores the arrangement from a tracks file's "Tracks" tree: creates the
    tracks, binds them to the patch's TrackIn modules, rebuilds their regions,
    events, automation, bus automation and sends, finds each instrument track's
    plug-in, and binds the mixer strips with their insert slots.

    The file may come from anyone: every value is checked where it is read.
    Audio files are read only through absolute paths naming regular files of a
    length that fits in memory; numbers outside their ranges are limited or
    dropped; positions never size memory; counts are read in linear time.

    Message thread, with the engine paused and the engine lock held by the
    caller (the project open). An audio region whose file cannot be read
    throws std::runtime_error, which fails the whole open. */
class TracksFileReader
{
public:
    /** A Track element and the TrackIn module it belongs to. */
    struct Pairing
    {
        TrackIn* trackIn = nullptr;
        juce::ValueTree element;
    };

    TracksFileReader (TrackNavigator& navigator, Module& root, MixerPanel* mixerPanel, double sampleRate);

    /** Creates and fills the tracks; returns the problems met (also logged). */
    juce::StringArray restore (const juce::ValueTree& tracksRoot);

    /** The elements that make tracks, each with its TrackIn: by the element's
        "trackInIndex" when it names a root-level TrackIn, else the i-th
        element with the i-th root-level TrackIn in child order; a child that
        is no "Track" ends the list. */
    static std::vector<Pairing> pairTrackIns (const juce::ValueTree& tracksRoot, Module& root, juce::StringArray& problems);

    /** The MIDI regions of one Track element. */
    static void loadMidiRegions (const juce::ValueTree& trackElement, Track& track, double sampleRate);

    /** The message of one "Event" element; none for a kind that is not read. */
    static std::optional<juce::MidiMessage> readEvent (const juce::ValueTree& event);

    /** The markers of a "Markers" element, in file order. */
    static std::vector<TracksFileWriter::Marker> readMarkers (const juce::ValueTree& markers);

    /** The first plug-in module reached from the TrackIn's sixth pin along
        event cables of the root level, depth first; null when none. */
    static PluginModule* findInstrument (TrackIn& trackIn, Module& root);

    /** Throws std::runtime_error "Could not create reader for file: <path>"
        unless path is absolute and names a regular file whose audio fits in memory. */
    static void checkAudioFile (const juce::String& path);

    /** Bytes of decoded audio a region file may hold. */
    static constexpr juce::int64 maxDecodedBytes = (juce::int64) 2 << 30;

    /** Slot entries read per track; a file needs at most one per insert. */
    static constexpr int maxSlotEntries = 64;

private:
    Track* restoreTrack (const Pairing& pairing);
    void loadAudioRegions (const juce::ValueTree& trackElement, Track& track);
    void restoreSends (const juce::ValueTree& trackElement, Track& track);
    void bindStrips (const std::vector<Pairing>& pairings);

    TrackNavigator& navigator;
    Module& root;
    MixerPanel* mixerPanel;
    double sampleRate;
    juce::StringArray problems;
};
