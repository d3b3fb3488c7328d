#include "engine/MasterChannelPanel.h"
#include "engine/MixerPanel.h"
#include "engine/StripMeter.h"
#include "project/Track.h"
#include "MixerTestSupport.h"

#include "Support/TestArtifacts.h"

#include <gtest/gtest.h>

/** A panel with one strip of every type in a real window under Xvfb, meters
    at several heights and a track with sends on one strip; the screenshot is
    kept for a look and the laid-out bands are checked in it. */
TEST (MixerPanelWindow, ShowsEveryStripTypeWithItsBandMetersAndSlots)
{
    Mixer::deleteInstance();
    {
        MixerPanel panel;
        panel.addChannel ("Out 1", Mixer::Channel::outputs);
        panel.addChannel ("In 1", Mixer::Channel::inputs);
        panel.addChannel ("Bus 1", Mixer::Channel::bus);
        panel.addChannel ("Aux 1", Mixer::Channel::aux);
        panel.addChannel ("Out 2", Mixer::Channel::outputs);

        const float levels[] { 0.0f, 0.5f, 0.85f, 1.0f, 1.4f, 0.3f };
        auto strips = panel.getChannels();
        for (size_t k = 0; k < strips.size(); ++k)
        {
            auto& meter = const_cast<StripMeter&> (strips[k]->getMeter ((int) (k % 2)));
            meter.level = levels[k];
            meter.peak = juce::jmin (1.2f, levels[k] + 0.1f);
        }

        Track track (Track::AUDIO, 44100.0);
        track.setName ("Vocals");
        track.addSend (5, 0.7f);
        strips[0]->setTrack (&track);

        panel.addToDesktop (0);
        panel.setVisible (true);
        runMessageLoop (300);

        const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 5 * 110 + 3 * 4 + 12 + 110);

        // Bands in type order over their strips, the master band last.
        // (Near the band edges: the labels are centred.)
        EXPECT_EQ (image.getPixelAt (3, 7), juce::Colour (0xff2255cc));          // INPUTS
        EXPECT_EQ (image.getPixelAt (114 + 215, 7), juce::Colour (0xff22aa55));  // OUTPUTS, 220 px wide
        EXPECT_EQ (image.getPixelAt (338 + 3, 7), juce::Colour (0xffcc7700));    // AUX
        EXPECT_EQ (image.getPixelAt (452 + 3, 7), juce::Colour (0xff995cd9));    // BUS
        EXPECT_EQ (image.getPixelAt (574 + 3, 7), juce::Colour (0xffaa22aa));    // MASTER

        auto file = getTestArtifactsFolder().getChildFile ("mixer-panel.png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));

        strips[0]->setTrack (nullptr);
        panel.removeFromDesktop();
    }
    Mixer::deleteInstance();
}
