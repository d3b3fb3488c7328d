/*
 * Checks the value tree that a track record builds for saving: the names, order and text of its
 * properties, and the children made from its regions. Each test fills a TrackConfig by hand, calls
 * getConfig once and reads the result, going through XML where the written text matters. Property
 * order is part of the contract, since names are compared by index.
 */
#include "project/TrackConfig.h"

#include <gtest/gtest.h>

TEST (TrackConfig, WritesTheTrackElementInAttributeOrder)
{
    TrackConfig track;
    track.name = "Bass";
    track.volume = 0.5f;
    track.gain = 0.1f;
    track.pan = -0.25f;
    track.height = 85;
    track.midiChannel = 3;
    track.solo = true;
    track.inputChannels[0] = -1;
    track.inputChannels[1] = 2;
    track.type = "audio";

    const auto tree = track.getConfig();

    ASSERT_TRUE (tree.hasType ("Track"));
    const char* order[] = { "volume", "gain", "pan", "name", "height", "midiChannel", "solo", "mute", "mono",
                            "inputChannels", "outputChannels", "midiInputDevice", "midiOutputDevice", "type" };
    // Stops the test on a wrong count, because the loop below walks 14 names on both sides.
    ASSERT_EQ (tree.getNumProperties(), 14);

    for (int i = 0; i < 14; ++i)
        EXPECT_EQ (tree.getPropertyName (i).toString(), order[i]);

    EXPECT_EQ (tree.getNumChildren(), 0);

    const auto xml = tree.createXml();
    EXPECT_EQ (xml->getStringAttribute ("volume"), "0.5");
    // The float is widened to a double before it is written, so 0.1f is not written as 0.1.
    EXPECT_TRUE (xml->getStringAttribute ("gain").startsWith ("0.1000000014"));
    EXPECT_NEAR (xml->getDoubleAttribute ("gain"), (double) 0.1f, 1.0e-15);
    // Booleans are written as 1 and 0, and channel arrays as numbers joined by commas, so the pair
    // -1 and 2 becomes "-1,2".
    EXPECT_EQ (xml->getStringAttribute ("solo"), "1");
    EXPECT_EQ (xml->getStringAttribute ("mute"), "0");
    EXPECT_EQ (xml->getStringAttribute ("inputChannels"), "-1,2");
    // outputChannels was not set above, so this pins the default pair of a fresh record.
    EXPECT_EQ (xml->getStringAttribute ("outputChannels"), "0,1");
}

TEST (TrackConfig, WritesOneRegionWithOneAudioClipPerRecord)
{
    TrackConfig track;

    for (int i = 0; i < 3; ++i)
    {
        auto region = std::make_unique<RegionConfig>();
        region->clip->name = "clip " + juce::String (i);
        region->clip->refId = "ref" + juce::String (i);
        region->clip->length = 1000 * (i + 1);
        region->clip->offset = i;
        // The record holds a MIDI message too, yet each region below has a single child, the
        // AudioClip, so the messages are not written to the tree.
        region->midiMessages->push_back (std::make_unique<juce::MidiMessage> (juce::MidiMessage::noteOn (1, 60, 0.5f)));
        track.regions.push_back (std::move (region));
    }

    const auto tree = track.getConfig();
    ASSERT_EQ (tree.getNumChildren(), 3);

    for (int i = 0; i < 3; ++i)
    {
        const auto region = tree.getChild (i);
        EXPECT_TRUE (region.hasType ("Region"));
        EXPECT_EQ (region.getNumProperties(), 0);
        ASSERT_EQ (region.getNumChildren(), 1);

        const auto clip = region.getChild (0);
        EXPECT_TRUE (clip.hasType ("AudioClip"));
        ASSERT_EQ (clip.getNumProperties(), 4);
        EXPECT_EQ (clip.getPropertyName (0).toString(), "name");
        EXPECT_EQ (clip.getPropertyName (1).toString(), "refId");
        EXPECT_EQ (clip.getPropertyName (2).toString(), "length");
        EXPECT_EQ (clip.getPropertyName (3).toString(), "offset");
        EXPECT_EQ (clip["refId"].toString(), "ref" + juce::String (i));
        EXPECT_EQ ((int) clip["length"], 1000 * (i + 1));
    }

    EXPECT_EQ (track.regions.size(), 3u) << "building the element leaves the record alone";
}
