/*
 * Checks how the mixer panel keeps its strips, the Mixer's channels and the bound modules in step,
 * and where it lays the strips out. Adding or removing a strip through the panel must do the same
 * to the matching channel in the Mixer singleton, with the shared id linking the two. Volume and
 * name changes start at a strip and are followed to its channel and its module. Modules are locals
 * of the test bodies while the panel belongs to the fixture, so tests that bind one destroy the
 * panel themselves before the module goes.
 */
#include "engine/AudioOut.h"
#include "engine/AuxOut.h"
#include "engine/MasterChannelPanel.h"
#include "engine/MixerPanel.h"
#include "MixerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    /** A fresh Mixer singleton for each test; the panel goes before it. */
    class MixerPanelTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            Mixer::deleteInstance();
            panel = std::make_unique<MixerPanel>();
        }

        void TearDown() override
        {
            // Some tests have already destroyed the panel; resetting the empty pointer again does
            // nothing.
            panel.reset();
            Mixer::deleteInstance();
        }

        Mixer& mixer() { return *Mixer::getInstance(); }

        std::unique_ptr<MixerPanel> panel;
    };
}

TEST_F (MixerPanelTest, GivesIdsOneAboveTheLargestPresent)
{
    EXPECT_EQ (panel->addChannel ("Out 1", Mixer::Channel::outputs), 1);
    EXPECT_EQ (panel->addChannel ("Out 2", Mixer::Channel::outputs), 2);
    EXPECT_EQ (panel->addChannel ("Out 3", Mixer::Channel::outputs), 3);

    // The largest id left is 2, so 3 is given out again.
    panel->removeChannel (3);
    EXPECT_EQ (panel->addChannel ("Out 3", Mixer::Channel::outputs), 3);

    // Ids 1 and 3 remain. The gap at 2 is not filled: the next id is 3 + 1 = 4.
    panel->removeChannel (2);
    EXPECT_EQ (panel->addChannel ("Out 4", Mixer::Channel::outputs), 4);
}

TEST_F (MixerPanelTest, MakesAChannelPerStripAndRemovesItWithTheStrip)
{
    const int out = panel->addChannel ("Out 1", Mixer::Channel::outputs);
    const int in = panel->addChannel ("In 1", Mixer::Channel::inputs);
    const int bus = panel->addChannel ("Bus 1", Mixer::Channel::bus);

    // Three strips give three channels, so the master channel is not counted in this list. Each
    // channel also appears in the list for its type.
    ASSERT_EQ (mixer().channels.size(), 3u);
    ASSERT_EQ (mixer().outputs.size(), 1u);
    EXPECT_EQ (mixer().outputs[0]->id, out);
    ASSERT_EQ (mixer().inputs.size(), 1u);
    EXPECT_EQ (mixer().inputs[0]->id, in);
    ASSERT_EQ (mixer().buses.size(), 1u);
    EXPECT_EQ (mixer().buses[0]->id, bus);
    EXPECT_DOUBLE_EQ (mixer().buses[0]->volume.load(), 1.0);

    for (auto* strip : panel->strips)
    {
        ASSERT_NE (strip->channel, nullptr);
        EXPECT_EQ (strip->channel->id, strip->id);
    }

    panel->removeChannel (in);
    EXPECT_EQ (panel->strips.size(), 2u);
    EXPECT_EQ (mixer().channels.size(), 2u);
    EXPECT_TRUE (mixer().inputs.empty());

    panel->removeChannel (99);   // no such strip: nothing changes
    EXPECT_EQ (panel->strips.size(), 2u);
    EXPECT_EQ (mixer().channels.size(), 2u);
}

TEST_F (MixerPanelTest, SortsStripsByTypeWithGapsBetweenGroupsAndTheMasterLast)
{
    // Added in an order that differs from the display order, so that the expected positions can
    // only come from sorting by type.
    panel->addChannel ("Out 1", Mixer::Channel::outputs);
    panel->addChannel ("In 1", Mixer::Channel::inputs);
    panel->addChannel ("Bus 1", Mixer::Channel::bus);
    panel->addChannel ("Aux 1", Mixer::Channel::aux);

    const juce::String labels[] = { "INPUTS", "OUTPUTS", "AUX", "BUS" };
    // Each group here has one strip of 110 pixels followed by a gap of 4, so the groups start 114
    // apart.
    const int xs[] = { 0, 114, 228, 342 };

    ASSERT_EQ (panel->strips.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (MixerPanel::groupLabelFor (*panel->strips[i]), labels[i]);
        EXPECT_EQ (panel->strips[i]->getX(), xs[i]);
        EXPECT_EQ (panel->strips[i]->getY(), 15);
    }

    // The last strip ends at 342 + 110 = 452; a gap of 12 puts the master at 464, and its own 110
    // pixels make the panel 574 wide.
    EXPECT_EQ (panel->getMasterStrip()->getX(), 464);
    EXPECT_EQ (panel->getWidth(), 574);
    EXPECT_EQ (panel->getHeight(), 461);

    // getChannels() returns the four strips and then the master, which is not in the strips list
    // and has the id -1.
    const auto all = panel->getChannels();
    ASSERT_EQ (all.size(), 5u);
    EXPECT_EQ (all.back(), panel->getMasterStrip());
    EXPECT_EQ (all.back()->id, -1);
    EXPECT_EQ (all.back()->channel, mixer().masterChannel);
}

TEST_F (MixerPanelTest, KeepsTheCreationOrderWithinAType)
{
    const int first = panel->addChannel ("Out 1", Mixer::Channel::outputs);
    panel->addChannel ("In 1", Mixer::Channel::inputs);
    const int second = panel->addChannel ("Out 2", Mixer::Channel::outputs);

    // The input strip sorts to index 0 although it was added second, so the two outputs are at 1
    // and 2 in the order of their creation.
    ASSERT_EQ (panel->strips.size(), 3u);
    EXPECT_EQ (panel->strips[1]->id, first);
    EXPECT_EQ (panel->strips[2]->id, second);
    EXPECT_EQ (panel->strips[2]->getX() - panel->strips[1]->getX(), 110) << "no gap inside a group";
}

TEST_F (MixerPanelTest, PlacesTheMasterAfterTheStripsOrAtTheLeftEdge)
{
    EXPECT_EQ (panel->getWidth(), 600) << "constructed size until the first layout";

    const int id = panel->addChannel ("Out 1", Mixer::Channel::outputs);
    // One strip of 110 plus the gap of 12 gives 122, and the master's width brings the panel to
    // 232.
    EXPECT_EQ (panel->getMasterStrip()->getX(), 122);
    EXPECT_EQ (panel->getWidth(), 232);

    panel->removeChannel (id);
    // With no strips left the gap of 12 goes as well, so the panel is exactly as wide as the
    // master.
    EXPECT_EQ (panel->getMasterStrip()->getX(), 0);
    EXPECT_EQ (panel->getWidth(), 110);
}

TEST_F (MixerPanelTest, BoundModuleFollowsTheFaderAndTheChannelToo)
{
    AudioOut module;
    const int id = panel->addChannel ("Out 1", Mixer::Channel::outputs);
    panel->setModule (id, &module);
    panel->setModule (42, &module);   // unknown id: nothing

    auto* strip = panel->strips.front();
    ASSERT_EQ (strip->getModule(), &module);

    // The module and the channel are read only after the message loop has run, as the change may
    // reach them through messages. The comparisons allow a small tolerance because 0.4f is not
    // exactly 0.4 once widened to double.
    strip->setVolume (0.4f);
    runMessageLoop();

    EXPECT_NEAR (module.getVolume(), 0.4f, 1.0e-6f);
    EXPECT_NEAR (strip->channel->volume.load(), 0.4, 1.0e-6);
    EXPECT_NEAR (strip->getVolume(), 0.4, 1.0e-6);

    panel.reset();   // strips go before the modules bound to them, as when a patch is cleared
}

TEST_F (MixerPanelTest, RenamingAStripWithoutTrackNamesChannelAndModule)
{
    AudioOut module;
    const int id = panel->addChannel ("Out 1", Mixer::Channel::outputs);
    panel->setModule (id, &module);
    auto* strip = panel->strips.front();

    // The synchronous notification runs the label's listeners inside setText(), so the new name
    // can be checked without running the message loop.
    strip->nameLabel.setText ("Drums", juce::sendNotificationSync);

    EXPECT_EQ (strip->channel->name, "Drums");
    EXPECT_EQ (module.channelName, "Drums");
    EXPECT_EQ (strip->getName(), "Drums");

    // The module is a local of this test body and would be destroyed before TearDown(), while the
    // strip was still bound to it.
    panel.reset();
}

TEST_F (MixerPanelTest, AuxChannelIsValidOnlyWithExactlyOneCableFromAnAudioPin)
{
    AuxOut aux;
    aux.configurePins();
    // auxChannelIsValid() takes an index into this list, not a channel id, so 0 is the only index
    // in range here.
    panel->auxOutputs.push_back (&aux);

    EXPECT_FALSE (panel->auxChannelIsValid (0)) << "no cable";
    EXPECT_FALSE (panel->auxChannelIsValid (1)) << "index outside the list";
    EXPECT_FALSE (panel->auxChannelIsValid (-1));

    SourcePin first, second;
    first.connectTo (aux, 0);
    EXPECT_TRUE (panel->auxChannelIsValid (0));

    second.connectTo (aux, 0);
    EXPECT_FALSE (panel->auxChannelIsValid (0)) << "two cables";

    // Removes the second cable, so the next check fails for the missing buffer and not for the
    // number of cables.
    aux.pins[0]->connections.pop_back();
    // Moving the buffer out leaves the source pin connected but without audio.
    auto keptBuffer = std::move (first.pin.buffer);
    EXPECT_FALSE (panel->auxChannelIsValid (0)) << "a source without audio buffer";
    first.pin.buffer = std::move (keptBuffer);
}
