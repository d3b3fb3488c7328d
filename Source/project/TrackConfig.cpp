/*
 * Turns a track record into the "Track" element that holds it in the side file. getConfig writes
 * the track's own values as properties, then adds one "Region" child per region record, in list
 * order, each wrapping one "AudioClip". The tree is built afresh on each call, and the null undo
 * manager passed throughout keeps these writes out of any undo history.
 */
#include "project/TrackConfig.h"

namespace
{
    // Both channels share one property as comma-separated text, so the default pair 0 and 1 is
    // written as "0,1".
    juce::String channelPair (const int (&channels)[2])
    {
        return juce::String (channels[0]) + "," + juce::String (channels[1]);
    }
}

TrackConfig::TrackConfig() = default;
TrackConfig::~TrackConfig() = default;

juce::ValueTree TrackConfig::getConfig() const
{
    juce::ValueTree track ("Track");

    // Attribute order is part of the side file's format.
    track.setProperty ("volume", (double) volume, nullptr);
    track.setProperty ("gain", (double) gain, nullptr);
    track.setProperty ("pan", (double) pan, nullptr);
    track.setProperty ("name", name, nullptr);
    track.setProperty ("height", height, nullptr);
    track.setProperty ("midiChannel", midiChannel, nullptr);
    track.setProperty ("solo", solo, nullptr);
    track.setProperty ("mute", mute, nullptr);
    track.setProperty ("mono", mono, nullptr);
    track.setProperty ("inputChannels", channelPair (inputChannels), nullptr);
    track.setProperty ("outputChannels", channelPair (outputChannels), nullptr);
    track.setProperty ("midiInputDevice", midiInputDevice, nullptr);
    track.setProperty ("midiOutputDevice", midiOutputDevice, nullptr);
    track.setProperty ("type", type, nullptr);

    for (auto& region : regions)
    {
        juce::ValueTree regionTree ("Region");
        juce::ValueTree clipTree ("AudioClip");
        // Stands in for a region without a clip, so that region still writes an AudioClip, with
        // ClipConfig's defaults. It must outlive `clip`, which may refer to it.
        const ClipConfig emptyClip;
        const auto& clip = region->clip != nullptr ? *region->clip : emptyClip;

        clipTree.setProperty ("name", clip.name, nullptr);
        clipTree.setProperty ("refId", clip.refId, nullptr);
        clipTree.setProperty ("length", clip.length, nullptr);
        clipTree.setProperty ("offset", clip.offset, nullptr);

        regionTree.appendChild (clipTree, nullptr);
        track.appendChild (regionTree, nullptr);
    }

    return track;
}
