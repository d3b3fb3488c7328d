/*
 * Turns an arrangement's tracks and markers into one juce::ValueTree. build() walks the tracks,
 * createTrackElement() writes each one, and the helpers below write its regions, passing every
 * MIDI message through createEventElement(). For audio regions savedLength() runs first, because
 * its result decides whether the region is written at all. No state is kept between calls, and
 * properties are set without an undo manager, so building the tree leaves no undo steps.
 */
#include "project/TracksFileWriter.h"

#include "project/AudioRegion.h"
#include "project/MidiRegion.h"
#include "project/Track.h"

#include <cmath>

namespace
{
    // The word also covers values outside the three cases: they are saved as "midi", matching
    // createTrackElement(), which treats whatever is neither instrument nor audio as a MIDI track.
    juce::String typeName (Track::Type type)
    {
        switch (type)
        {
            case Track::AUDIO:      return "audio";
            case Track::INSTRUMENT: return "instrument";
            case Track::MIDI:
            default:                return "midi";
        }
    }

    /** The low 32 bits, as the file keeps a region's start. */
    int low32 (juce::int64 value) noexcept
    {
        // Going through unsigned types drops the high bits instead of limiting the value, so a
        // start beyond the int range changes: 3000000000 is kept as -1294967296, while 48000 stays
        // 48000.
        return (int) (juce::uint32) (juce::uint64) value;
    }

    // The sample count is taken straight from the region, with no check like the one audio regions
    // go through, so an empty MIDI region is saved too, with an "Events" child that has no
    // children.
    juce::ValueTree midiRegionElement (MidiRegion& region)
    {
        juce::ValueTree element ("Region");
        element.setProperty ("name", region.name, nullptr);
        element.setProperty ("sampleOffset", low32 (region.getStartPosition()), nullptr);
        element.setProperty ("numSamples", region.getNumSamples(), nullptr);
        element.setProperty ("sourceStartSample", region.getSourceStartSample(), nullptr);
        element.setProperty ("width", region.getWidth(), nullptr);

        // Events are recorded and edited on the message thread only, so this
        // copy is the list as it stands, also while a take is recording.
        const auto messages = region.getMessageList();
        juce::ValueTree events ("Events");

        for (const auto& message : messages)
            events.appendChild (TracksFileWriter::createEventElement (message), nullptr);

        element.appendChild (events, nullptr);
        return element;
    }

    // The length comes from the caller, which has already computed it with savedLength() and
    // refused zero, negative lengths and empty clip references. Calling this without those checks
    // would write a region that cannot be restored.
    juce::ValueTree audioRegionElement (AudioRegion& region, juce::int64 length)
    {
        juce::ValueTree element ("Region");
        element.setProperty ("name", region.name, nullptr);
        element.setProperty ("clipRefId", region.clipReference, nullptr);
        element.setProperty ("sampleOffset", low32 (region.getStartPosition()), nullptr);
        element.setProperty ("numSamples", length, nullptr);
        element.setProperty ("sourceStartSample", region.getSourceStartSample(), nullptr);
        element.setProperty ("width", region.getWidth(), nullptr);
        element.setProperty ("referenceTempo", region.referenceTempo, nullptr);
        element.setProperty ("followTempo", region.followTempo, nullptr);
        element.setProperty ("pitch", (double) region.pitch, nullptr);
        element.setProperty ("gain", (double) region.getGain(), nullptr);
        return element;
    }
}

juce::int64 TracksFileWriter::savedLength (AudioRegion& region, double deviceRate)
{
    if (region.length >= 1)
        return region.length;

    // Here zoom acts as width units per second, so width 200 at zoom 100 is 2 seconds, or 96000
    // samples at 48000 Hz. Both tests are needed: a zero zoom would divide by zero, and a zero
    // rate would give length 0 and so lose the region.
    if (region.zoom > 0.0f && deviceRate > 0.0)
        return (juce::int64) std::llround (deviceRate * (double) region.getWidth() / (double) region.zoom);

    return region.getNumSamples();
}

juce::ValueTree TracksFileWriter::createEventElement (const juce::MidiMessage& message)
{
    juce::ValueTree event ("Event");
    const auto* bytes = message.getRawData();
    const int size = message.getRawDataSize();
    // Bytes the message does not have count as 0, so short messages can be sorted by the same
    // tests as full ones.
    const int status = size > 0 ? bytes[0] : 0;
    const int d1 = size > 1 ? bytes[1] : 0;
    const int d2 = size > 2 ? bytes[2] : 0;
    const int kind = status & 0xf0;
    bool typed = true;

    // A note-on with velocity 0 means note-off in MIDI, so it fails this test and is written as
    // "noteoff" by the next branch.
    if (kind == 0x90 && d2 > 0)
    {
        event.setProperty ("type", "noteon", nullptr);
        event.setProperty ("note", d1, nullptr);
    }
    else if (kind == 0x80 || kind == 0x90)
    {
        event.setProperty ("type", "noteoff", nullptr);
        event.setProperty ("note", d1, nullptr);
    }
    else if (kind == 0xb0)
    {
        event.setProperty ("type", "control", nullptr);
        event.setProperty ("controller", d1, nullptr);
        event.setProperty ("value", d2, nullptr);
    }
    else if (kind == 0xe0)
    {
        event.setProperty ("type", "pitch", nullptr);
        // The second data byte holds the upper seven bits: 64 and 0 give 8192, the centre, and 127
        // and 127 give 16383.
        event.setProperty ("pitch", d2 * 128 + d1, nullptr);
    }
    else
    {
        typed = false;
    }

    // Channels are counted from 1, so status 0x93 gives 4. System messages, from 0xf0 up, have no
    // channel and get 0.
    event.setProperty ("channel", status < 0xf0 ? (status & 0x0f) + 1 : 0, nullptr);
    event.setProperty ("velocity", (kind == 0x80 || kind == 0x90) ? d2 : 0, nullptr);
    // The cast drops any fraction of the time stamp.
    event.setProperty ("timestamp", (juce::int64) message.getTimeStamp(), nullptr);

    // Group size 0 writes the hex digits without spaces, so the bytes c0 05 become "c005".
    if (! typed && size > 0)
        event.setProperty ("raw", juce::String::toHexString (bytes, size, 0), nullptr);

    return event;
}

juce::ValueTree TracksFileWriter::createTrackElement (Track& track, double deviceRate, std::optional<juce::int64> trackInIndex)
{
    juce::ValueTree element ("Track");
    const auto type = track.getType();
    element.setProperty ("name", track.name, nullptr);
    element.setProperty ("type", typeName (type), nullptr);

    if (type == Track::INSTRUMENT)
    {
        element.setProperty ("midiChannel", track.midiChannel.load(), nullptr);
        element.setProperty ("plugin", track.pluginName, nullptr);
    }
    else if (type != Track::AUDIO)
    {
        element.setProperty ("midiChannel", track.midiChannel.load(), nullptr);
        element.setProperty ("interface", track.interfaceName, nullptr);
    }

    juce::ValueTree regions ("Regions");

    for (const auto& owned : track.getRegions())
    {
        auto* region = owned.get();

        if (type == Track::AUDIO)
        {
            auto* audioRegion = dynamic_cast<AudioRegion*> (region);

            if (audioRegion == nullptr)
            {
                // A region of another class on an audio track keeps its place in the list, but
                // only its name is saved.
                regions.appendChild (juce::ValueTree ("Region").setProperty ("name", region->name, nullptr), nullptr);
                continue;
            }

            const auto length = savedLength (*audioRegion, deviceRate);

            // Without a clip reference the audio file cannot be found again, and without a
            // positive length there is nothing to play, so the region is logged and left out while
            // the rest of the track is still saved.
            if (audioRegion->clipReference.isEmpty() || length <= 0)
            {
                juce::Logger::writeToLog ("TrackNavigator: dropping unsaveable region (refId='" + audioRegion->clipReference
                                          + "', samples=" + juce::String (length) + ")");
                continue;
            }

            regions.appendChild (audioRegionElement (*audioRegion, length), nullptr);
        }
        else if (auto* midiRegion = dynamic_cast<MidiRegion*> (region))
        {
            regions.appendChild (midiRegionElement (*midiRegion), nullptr);
        }
        else
        {
            // Regions that are not MIDI, including audio regions on a MIDI or instrument track,
            // are reduced to their name.
            regions.appendChild (juce::ValueTree ("Region").setProperty ("name", region->name, nullptr), nullptr);
        }
    }

    element.appendChild (regions, nullptr);
    element.appendChild (track.automation.toValueTree(), nullptr);
    element.setProperty ("busAutoVisible", track.busAutoVisible, nullptr);
    element.setProperty ("busAutoBus", track.busAutoBus, nullptr);
    element.setProperty ("busAutoParam", track.busAutoParam, nullptr);

    // Where the track is played: reopening pairs the track with this module,
    // whatever the order of the lanes and of the patch's modules.
    if (trackInIndex.has_value())
        element.setProperty ("trackInIndex", *trackInIndex, nullptr);

    juce::ValueTree sends ("Sends");

    for (int k = 0; k < track.getNumSends(); ++k)
    {
        const auto send = track.getSend (k);
        juce::ValueTree entry ("Send");
        entry.setProperty ("busModuleIndex", send.busModuleIndex, nullptr);
        entry.setProperty ("amount", (double) send.amount, nullptr);
        sends.appendChild (entry, nullptr);
    }

    element.appendChild (sends, nullptr);
    return element;
}

juce::ValueTree TracksFileWriter::build (const std::vector<Track*>& tracks, const std::vector<Marker>* markers,
                                         double deviceRate, const TrackInIndexOf& trackInIndexOf)
{
    juce::ValueTree root ("Tracks");

    // Null tracks are skipped without leaving a gap. The lookup function is tested first because
    // calling an empty std::function throws; without one, no track gets a "trackInIndex".
    for (auto* track : tracks)
        if (track != nullptr)
            root.appendChild (createTrackElement (*track, deviceRate,
                                                  trackInIndexOf ? trackInIndexOf (*track) : std::nullopt),
                              nullptr);

    // A null pointer and an empty list differ: null writes no "Markers" element, an empty list
    // writes one without children.
    if (markers != nullptr)
    {
        juce::ValueTree list ("Markers");

        for (const auto& marker : *markers)
        {
            juce::ValueTree element ("Marker");
            element.setProperty ("position", marker.position, nullptr);
            element.setProperty ("name", marker.name, nullptr);
            element.setProperty ("type", marker.loop ? "loop" : "normal", nullptr);
            element.setProperty ("loopRepeats", marker.loopRepeats, nullptr);
            list.appendChild (element, nullptr);
        }

        // The markers must come after the tracks, since the reader's pairing stops at the first
        // child that is not a "Track".
        root.appendChild (list, nullptr);
    }

    return root;
}
