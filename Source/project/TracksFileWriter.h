#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <optional>
#include <vector>

class AudioRegion;
class Track;

/** Builds the content of a project's tracks file ("<base>_tracks.xml"): one
    "Track" element per track in lane order with its regions, the events of
    every MIDI region, automation, bus-automation target and sends, then the
    arrangement's markers. Audio is never stored here: an audio region names
    its file by its clip reference id, which the audio side file maps to a
    path.

    Message thread. It only reads the arrangement; the one side effect is a
    log line per audio region that cannot be saved. */
class TracksFileWriter
{
public:
    /** One marker of the time ruler as the file stores it. */
    struct Marker
    {
        double position = 0.0;   // seconds
        juce::String name { "Marker" };
        bool loop = false;
        int loopRepeats = 1;
    };

    /** The module index of the patch's TrackIn that plays a track, when there is one. */
    using TrackInIndexOf = std::function<std::optional<juce::int64> (const Track&)>;

    /** The "Tracks" tree. deviceRate is the open device's rate, 0 without one;
        markers is null when the arrangement has no time ruler (no "Markers"). */
    static juce::ValueTree build (const std::vector<Track*>& tracks, const std::vector<Marker>* markers,
                                  double deviceRate, const TrackInIndexOf& trackInIndexOf = {});

    /** The "Track" element of one track, without strip slots. */
    static juce::ValueTree createTrackElement (Track& track, double deviceRate, std::optional<juce::int64> trackInIndex);

    /** The "Event" element of one MIDI message. Kinds without a type word
        (program change, pressure, system and SysEx) also carry their bytes in
        hex as "raw", so they come back. */
    static juce::ValueTree createEventElement (const juce::MidiMessage& message);

    /** The length an audio region is saved with: its stored length, else its
        width at its zoom and deviceRate, else its own count; 0 or less means
        the region cannot be restored. */
    static juce::int64 savedLength (AudioRegion& region, double deviceRate);

    TracksFileWriter() = delete;
};
