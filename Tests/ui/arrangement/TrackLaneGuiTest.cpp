/*
 * Draws single track lanes into images to check the beat grid, and checks that regions and
 * automation lanes take their height from the lane. The grid test needs a navigator, which
 * supplies the zoom and the lane's index, while the height test uses a track on its own. Sizes are
 * set by hand, so the expected pixels don't depend on the navigator's layout.
 */
#include "Support/TemporaryHome.h"
#include "Support/TestArtifacts.h"

#include "project/Track.h"
#include "ui/arrangement/AutomationLane.h"
#include "ui/arrangement/TrackNavigator.h"

#include <gtest/gtest.h>

namespace
{
class TrackLaneTest : public TemporaryHomeTest
{
protected:
    juce::Image snapshot (Track& track, const juce::String& name)
    {
        auto image = track.createComponentSnapshot (track.getLocalBounds(), true, 1.0f);
        const auto folder = getTestArtifactsFolder();
        folder.createDirectory();
        // The stream opens an existing file at its end. Going back to the start and truncating
        // replaces the picture of an earlier run instead of appending to it.
        juce::FileOutputStream out (folder.getChildFile (name));

        if (out.openedOk())
        {
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }

        return image;
    }
};
} // namespace

TEST_F (TrackLaneTest, DrawsEveryOtherBeatLineAtZoom30AndTheBarLineWide)
{
    TrackNavigator navigator;
    navigator.setZoom (30.0f);
    navigator.addTrack (Track::AUDIO, 44100.0);
    auto* track = navigator.addTrack (Track::AUDIO, 44100.0);   // index 1
    track->setSize (400, 40);
    // Adding a track selects it, and the background colour expected below is that of an unselected
    // lane.
    track->selected = false;
    track->tempo = 120.0;

    const auto image = snapshot (*track, "track-lane.png");
    const auto colour = track->getTrackColour();
    const auto background = colour.withMultipliedSaturation (0.4f).withMultipliedBrightness (0.32f);

    // A beat is 22050 samples, 15 pixels: lines at 30, 90, 120 ...; the bar line (88200) at 60 is wide and white.
    EXPECT_EQ (image.getPixelAt (1, 20), colour);                       // the stripe
    EXPECT_EQ (image.getPixelAt (15, 20), background);                  // an odd beat is thinned away
    EXPECT_NE (image.getPixelAt (30, 20), background);                  // a grid line
    EXPECT_EQ (image.getPixelAt (31, 20), background);
    EXPECT_GT (image.getPixelAt (60, 20).getBrightness(), 0.6f);       // the white bar line
    // Two neighbouring bright columns show the bar line's width; the ordinary line at 30 is
    // already over at 31.
    EXPECT_GT (image.getPixelAt (59, 20).getBrightness(), 0.6f);
    EXPECT_NE (image.getPixelAt (90, 20), background);

    track->showGrid = false;
    const auto plain = snapshot (*track, "track-lane-no-grid.png");
    EXPECT_EQ (plain.getPixelAt (30, 20), background);
    EXPECT_EQ (plain.getPixelAt (60, 20), background);
}

TEST_F (TrackLaneTest, RegionsAndLanesFollowTheLaneHeight)
{
    Track track (Track::MIDI, 44100.0);
    track.addMidiRegion (44100.0, 0, 44100);
    track.setSize (400, 40);
    // A region and both automation lanes are 5 pixels lower than the lane: 40 - 5 = 35. The region
    // was added before the resize, so the resize has to reach it. At a lane height of 5 nothing is
    // left, and the result is 0.
    EXPECT_EQ (track.getRegions()[0]->getHeight(), 35);
    EXPECT_EQ (track.pluginAutomationLane->getHeight(), 35);

    track.setSize (400, 5);
    EXPECT_EQ (track.busAutomationLane->getHeight(), 0);
}
