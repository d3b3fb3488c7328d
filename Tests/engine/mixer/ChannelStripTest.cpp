/*
 * Checks the level meter's movement on its own, then a mixer strip that is painted, operated and
 * bound to a channel, a module or a track. Controls are set with synchronous notification, so
 * their values reach the model at once; broadcast changes and button clicks need the message loop
 * to run first. The fixture's strip outlives the tracks and modules that are local to a test, so
 * each test that binds one unbinds it before it ends. The send tests add an editor whose patch
 * holds the buses.
 */
#include "engine/AudioOut.h"
#include "engine/BusOut.h"
#include "engine/MasterChannelPanel.h"
#include "engine/MixerPanel.h"
#include "engine/StripMeter.h"
#include "graph/PrefabFactory.h"
#include "project/Project.h"
#include "project/Track.h"
#include "ui/patch/SynthEditor.h"
#include "MixerTestSupport.h"
#include "Support/ChangeCounter.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // Gives each test a new Mixer singleton and a strip on a plain output channel. The strip is
    // created after the old Mixer is deleted and destroyed before the new one goes, so it never
    // spans two instances. It points to the channel member, which lives until after TearDown.
    class ChannelStrip : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            Mixer::deleteInstance();
            strip = std::make_unique<MasterChannelPanel>();
            strip->channel = &channel;
        }

        void TearDown() override
        {
            strip.reset();
            Mixer::deleteInstance();
        }

        Mixer::Channel channel { Mixer::Channel::outputs, 1 };
        std::unique_ptr<MasterChannelPanel> strip;
    };

    juce::Colour pixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); }

    // Wide bands instead of exact colours. Green has to lead both other components by more than
    // 60: (80, 200, 90) passes, as 200 exceeds 120, 140 and 150. The components are promoted to
    // int, so adding 60 cannot wrap round.
    bool looksGreen (juce::Colour c)  { return c.getGreen() > 120 && c.getGreen() > c.getRed() + 60 && c.getGreen() > c.getBlue() + 60; }
    bool looksYellow (juce::Colour c) { return c.getRed() > 150 && c.getGreen() > 150 && c.getBlue() < 110; }
    bool looksRed (juce::Colour c)    { return c.getRed() > 150 && c.getRed() > 2 * c.getGreen() && c.getRed() > 2 * c.getBlue(); }
    // Brightness is the largest component, so red, green and blue must all stay below about 89 of
    // 255.
    bool looksDark (juce::Colour c)   { return c.getBrightness() < 0.35f; }
}

TEST (StripMeter, RisesAtOnceFallsByFivePercentAndHoldsItsPeak)
{
    StripMeter meter;

    // Ticks: target, expected level, expected peak, expected hold.
    const struct { float target, level, peak; int hold; bool moved; } ticks[] {
        { 0.8f, 0.8f, 0.8f, 120, true },
        { 0.0f, 0.76f, 0.8f, 119, true },
        { 0.0f, 0.722f, 0.8f, 118, true },
        { 0.9f, 0.9f, 0.9f, 120, true },
        { 0.9f, 0.9f, 0.9f, 120, false },   // nothing moved: no repaint
        { 0.95f, 0.95f, 0.95f, 120, true },
        { 0.5f, 0.9025f, 0.95f, 119, true },   // falls even below the target
    };

    // Each row starts from the state the row before it left, so their order matters. The level
    // falls to 95 %: 0.8, 0.76, 0.722. A target that reaches the peak, even just equal to it,
    // leaves the hold at 120; a lower one costs a tick. In the last row the level drops to 0.95 *
    // 0.95 = 0.9025, whatever the distance to the target.
    for (const auto& t : ticks)
    {
        EXPECT_EQ (meter.tick (t.target), t.moved);
        EXPECT_NEAR (meter.level, t.level, 1.0e-5f);
        EXPECT_NEAR (meter.peak, t.peak, 1.0e-5f);
        EXPECT_EQ (meter.hold, t.hold);
    }

    // After 1.92 s of silence the peak starts to fall by 3 % a tick.
    for (int k = 0; k < 119; ++k)
        meter.tick (0.0f);
    // The table ended with a hold of 119, so these 119 ticks bring it to exactly 0 with the peak
    // untouched. Only the next tick lowers it.
    EXPECT_NEAR (meter.peak, 0.95f, 1.0e-6f);
    EXPECT_EQ (meter.hold, 0);
    meter.tick (0.0f);
    EXPECT_NEAR (meter.peak, 0.95f * 0.97f, 1.0e-6f);
}

TEST (StripMeter, RestsOnlyOnceSilentAndSettled)
{
    StripMeter meter;
    EXPECT_TRUE (meter.isAtRest (0.0f));
    // isAtRest takes the coming target, so a silent meter counts as busy as soon as there is
    // something to show.
    EXPECT_FALSE (meter.isAtRest (0.5f)) << "a signal arrives";

    meter.tick (0.5f);
    int ticks = 0;
    // The limit of 1000 ends the loop if the meter never settles, and the check below then fails
    // instead of the test hanging.
    while (! meter.isAtRest (0.0f) && ticks < 1000)
    {
        EXPECT_FALSE (meter.hold > 0 && meter.isAtRest (0.0f)) << "a held peak keeps its ticks";
        meter.tick (0.0f);
        ++ticks;
    }

    // The peak holds 120 ticks, then falls by 3 % a tick to the threshold.
    EXPECT_GT (ticks, StripMeter::peakHoldTicks);
    EXPECT_LT (ticks, 1000);
    EXPECT_FALSE (meter.tick (0.0f)) << "at rest nothing moves";
}

TEST_F (ChannelStrip, PaintsMeterZonesPeakLinesAndTheScale)
{
    strip->setBounds (0, 0, 110, 446);

    const struct { const char* what; float level; float peak; } cases[] {
        { "silence", 0.0f, 0.0f }, { "full scale", 1.0f, 1.0f }, { "beyond full scale", 1.6f, 1.6f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // getMeter hands out a const reference; the cast sets level and peak directly, so the
        // picture does not depend on the rise and fall of tick.
        auto& left = const_cast<StripMeter&> (strip->getMeter (0));
        left.level = c.level;
        left.peak = c.peak;
        const auto image = strip->createComponentSnapshot (strip->getLocalBounds());

        if (c.level == 0.0f)
        {
            EXPECT_TRUE (looksDark (pixel (image, 7, 229)));
            EXPECT_TRUE (looksDark (pixel (image, 7, 101)));
            EXPECT_TRUE (looksDark (pixel (image, 7, 81)));
        }
        else
        {
            // The meter is 166 px high and ends at y = 238, so these rows stand for levels of
            // about 0.05, 0.83 and 0.95. A level of 1.6 has to pass the same checks as 1.0, with
            // nothing extra drawn.
            EXPECT_TRUE (looksGreen (pixel (image, 7, 229))) << pixel (image, 7, 229).toDisplayString (true);
            EXPECT_TRUE (looksYellow (pixel (image, 7, 101))) << pixel (image, 7, 101).toDisplayString (true);
            EXPECT_TRUE (looksRed (pixel (image, 7, 81))) << pixel (image, 7, 81).toDisplayString (true);
            // The peak line sits at the top in the hot colour.
            EXPECT_TRUE (looksRed (pixel (image, 7, 73)) || pixel (image, 7, 73).getRed() > 200);
        }

        // The right meter stays empty.
        EXPECT_TRUE (looksDark (pixel (image, 17, 229)));
    }

    // Peak colours by height: below 2/166 none, then green, yellow, red.
    const struct { float peak; int y; const char* colour; } peaks[] {
        { 0.5f, 238 - 83, "green" }, { 0.8f, 238 - 132, "yellow" }, { 0.95f, 238 - 157, "red" },
    };
    // The rows follow from the meter's height: 0.8 * 166 = 132.8, cut to 132, puts the line at y =
    // 238 - 132 = 106. With the level at 0 the peak line is the only coloured thing in the meter.
    for (const auto& p : peaks)
    {
        SCOPED_TRACE (p.colour);
        auto& left = const_cast<StripMeter&> (strip->getMeter (0));
        left.level = 0.0f;
        left.peak = p.peak;
        const auto image = strip->createComponentSnapshot (strip->getLocalBounds());
        // The 2 px line; one of its rows may lie under a dark segment line.
        const auto matches = [&p] (juce::Colour c)
        {
            // The first letter picks the test. Red is looser here than in looksRed: green may go
            // up to 139, where looksRed wants it below half of red.
            return p.colour[0] == 'g' ? looksGreen (c) : p.colour[0] == 'y' ? looksYellow (c) : c.getRed() > 200 && c.getGreen() < 140;
        };
        EXPECT_TRUE (matches (pixel (image, 9, p.y)) || matches (pixel (image, 9, p.y + 1)))
            << pixel (image, 9, p.y).toDisplayString (true) << " " << pixel (image, 9, p.y + 1).toDisplayString (true);
        // Four pixels further down it has to be dark again, so the peak is a thin line and not a
        // filled bar.
        EXPECT_TRUE (looksDark (pixel (image, 9, p.y + 4)));
    }

    // The 0 dB tick at y = 77 and the -6 dB tick below it, both major marks.
    const auto image = strip->createComponentSnapshot (strip->getLocalBounds());
    EXPECT_GT (pixel (image, 51, 77).getBrightness(), 0.6f);
    // The scale is linear in amplitude over 156 px: -6 dB is a factor of 0.5012, so (1 - 0.5012) *
    // 156 = 77.8 is cut to 77 and the mark lies at y = 154. Two pixels below it there must be no
    // mark.
    const int minusSix = (int) ((1.0f - std::pow (10.0f, -6.0f / 20.0f)) * 156.0f) + 77;
    EXPECT_GT (pixel (image, 51, minusSix).getBrightness(), 0.6f);
    EXPECT_LT (pixel (image, 51, minusSix + 2).getBrightness(), 0.3f);
}

TEST_F (ChannelStrip, ControlsActOnChannelAndModuleWithoutATrack)
{
    AudioOut module;
    strip->setModule (&module);
    ChangeCounter stripChanges, mixerChanges;
    strip->addChangeListener (&stripChanges);
    Mixer::getInstance()->addChangeListener (&mixerChanges);

    strip->setVolume (0.5f);
    runMessageLoop (50);
    EXPECT_DOUBLE_EQ (channel.volume.load(), 0.5);
    EXPECT_FLOAT_EQ (module.getVolume(), 0.5f);
    // Only lower bounds, because a ChangeBroadcaster merges changes that are still pending into
    // one callback.
    EXPECT_GE (stripChanges.count, 1);
    EXPECT_GE (mixerChanges.count, 1);

    strip->panSlider.setValue (-0.5, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (channel.pan.load(), -0.5);

    strip->muteButton.setToggleState (true, juce::sendNotificationSync);
    strip->soloButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (channel.mute.load());
    EXPECT_TRUE (channel.solo.load());

    // With no track bound, an edited name goes to the channel, the module and the component
    // itself.
    strip->nameLabel.setText ("Drums", juce::sendNotificationSync);
    EXPECT_EQ (channel.name, "Drums");
    EXPECT_EQ (module.channelName, "Drums");
    EXPECT_EQ (strip->getName(), "Drums");

    // No track: no send rows, no add button.
    strip->refreshSendsUI();
    EXPECT_FALSE (strip->addSendButton.isVisible());
    EXPECT_FALSE (strip->sendBusBoxes[0]->isVisible());

    Mixer::getInstance()->removeChangeListener (&mixerChanges);
    // The module is a local and ends before the strip does, so the strip has to let go of it here.
    strip->setModule (nullptr);
}

TEST_F (ChannelStrip, ABoundTrackTakesFaderPanMuteAndTheName)
{
    runMessageLoop (20);   // the fader's start value is applied asynchronously
    Track track (Track::AUDIO, 44100.0);
    track.setName ("Bass");
    strip->setTrack (&track);
    EXPECT_EQ (strip->getName(), "Bass");

    // With a track bound, fader and mute write to the track and the channel alike, so both are
    // checked.
    strip->channelVolume.setValue (0.5, juce::sendNotificationSync);
    strip->panSlider.setValue (0.5, juce::sendNotificationSync);   // on the knob's 0.02 grid
    strip->muteButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (track.volume.load(), 0.5f);
    EXPECT_DOUBLE_EQ (channel.volume.load(), 0.5);
    EXPECT_FLOAT_EQ (track.pan.load(), 0.5f);
    EXPECT_TRUE (track.mute.load());
    EXPECT_TRUE (channel.mute.load());

    // Editing the name renames only the track.
    strip->nameLabel.setText ("Lead", juce::sendNotificationSync);
    EXPECT_EQ (track.name, "Lead");
    EXPECT_EQ (channel.name, "");

    // The strip follows the track's own changes through the Mixer.
    Mixer::getInstance()->addTrack (&track, &track);
    track.volume = 0.25f;
    // Setting the volume alone notifies nobody. The message is delivered later, so the loop has to
    // run before the fader shows 0.25.
    track.sendChangeMessage();
    runMessageLoop (50);
    EXPECT_NEAR (strip->channelVolume.getValue(), 0.25, 1.0e-6);
    EXPECT_EQ (strip->getName(), "Lead");
    // The track ends with this scope while the Mixer and the strip live until TearDown, so both
    // must drop it first.
    Mixer::getInstance()->removeTrack (&track);
    strip->setTrack (nullptr);
}

TEST_F (ChannelStrip, SendRowsShowTheFirstFourAndEditTheTracksSends)
{
    SynthEditor editor (44100.0, 512);
    strip->editor = &editor;
    auto* busA = new BusOut();
    auto* busB = new BusOut();
    // A send names its bus by this index, not by its place in the module list.
    busA->index = 10;
    busA->setName ("Bus 1");
    busB->index = 11;
    busB->setName ("Bus 2");
    editor.root->modules->push_back (busA);
    editor.root->modules->push_back (busB);

    Track track (Track::AUDIO, 44100.0);
    track.addSend (10, 0.2f);
    track.addSend (11, 0.4f);
    track.addSend (99, 0.6f);   // a bus that is not there
    strip->setTrack (&track);

    EXPECT_TRUE (strip->addSendButton.isVisible());
    EXPECT_TRUE (strip->addSendButton.isEnabled());
    EXPECT_TRUE (strip->sendBusBoxes[2]->isVisible());
    EXPECT_FALSE (strip->sendBusBoxes[3]->isVisible());
    EXPECT_EQ (strip->sendBusBoxes[0]->getNumItems(), 2);
    EXPECT_EQ (strip->sendBusBoxes[1]->getText(), "Bus 2");
    // The send to the missing bus 99 keeps its row, but nothing is selected in it: id 0 is a
    // ComboBox's empty selection.
    EXPECT_EQ (strip->sendBusBoxes[2]->getSelectedId(), 0);
    EXPECT_NEAR (strip->sendAmountKnobs[1]->getValue(), 0.4, 1.0e-6);

    // Removing send 1 of three moves the former send 2 up.
    strip->sendRemoveButtons[1]->triggerClick();
    runMessageLoop (20);
    ASSERT_EQ (track.getNumSends(), 2);
    EXPECT_EQ (track.getSend (1).busModuleIndex, 99);
    EXPECT_FALSE (strip->sendBusBoxes[2]->isVisible());

    // Choosing a bus in a row, and the amount knob.
    strip->sendBusBoxes[1]->setSelectedId (12, juce::sendNotificationSync);
    strip->sendAmountKnobs[1]->setValue (0.9, juce::sendNotificationSync);
    EXPECT_EQ (track.getSend (1).busModuleIndex, 11);
    EXPECT_FLOAT_EQ (track.getSend (1).amount, 0.9f);

    // A menu choice of an existing bus appends a send at full amount; a fourth row disables the button.
    strip->addSendMenuChosen (100, 2);
    strip->addSendMenuChosen (101, 2);
    ASSERT_EQ (track.getNumSends(), 4);
    EXPECT_EQ (track.getSend (2).busModuleIndex, 10);
    EXPECT_FLOAT_EQ (track.getSend (2).amount, 1.0f);
    EXPECT_FALSE (strip->addSendButton.isEnabled());
    // The track itself accepts a fifth send; the limit of four lies in the strip's rows and its
    // add button.
    track.addSend (10, 0.1f);
    strip->refreshSendsUI();
    EXPECT_TRUE (strip->sendBusBoxes[3]->isVisible());
    EXPECT_FALSE (strip->addSendButton.isEnabled());

    // Rows at or beyond the number of sends, and dismissed menus, change nothing.
    strip->addSendMenuChosen (0, 2);
    // Result 102 would be the third bus, but only places 0 and 1 exist. Result 0 is a dismissed
    // menu.
    strip->addSendMenuChosen (102, 2);
    EXPECT_EQ (track.getNumSends(), 5);
    strip->setTrack (nullptr);
}

TEST_F (ChannelStrip, NewBusGoesThroughTheUndoManagerAndGetsTheSend)
{
    SynthEditor editor (44100.0, 512);
    auto panel = std::make_shared<MixerPanel>();
    panel->editor = &editor;
    editor.mixerPanel = panel;
    strip->editor = &editor;

    Track track (Track::AUDIO, 44100.0);
    strip->setTrack (&track);
    auto* undoManager = Project::getInstance()->getUndoManager();

    // Result 1 asks for a new bus, here with no bus offered yet. One call has to create the
    // module, add the send and update the mixer panel.
    strip->addSendMenuChosen (1, 0);

    ASSERT_EQ (strip->collectBusOuts().size(), 1u);
    auto* bus = strip->collectBusOuts().front();
    EXPECT_EQ (bus->getPosition(), juce::Point<int> (40, 40));
    ASSERT_EQ (track.getNumSends(), 1);
    EXPECT_EQ (track.getSend (0).busModuleIndex, bus->index);
    EXPECT_FLOAT_EQ (track.getSend (0).amount, 1.0f);
    EXPECT_EQ (panel->busOutputs.size(), 1u);
    EXPECT_TRUE (undoManager->canUndo());

    // Undoing takes the bus out again; the send stays as the user made it.
    EXPECT_TRUE (undoManager->undo());
    EXPECT_TRUE (strip->collectBusOuts().empty());
    EXPECT_TRUE (panel->busOutputs.empty());
    // The undo manager belongs to the Project singleton and outlives this editor, so its history
    // is cleared before the editor it acted on is gone.
    undoManager->clearUndoHistory();
    strip->setTrack (nullptr);
    editor.clearPatch();
}

TEST_F (ChannelStrip, SlotRowsAreMouseTargetsBetweenTheirEdges)
{
    strip->setBounds (0, 0, 110, 446);
    // The cases fit rows 14 px high that start every 17 px from y = 276. Row 3 starts at 276 + 3 *
    // 17 = 327 and ends at 340, so 341 misses. The gaps between rows give -1, and so does an x
    // below 4 or above 105.
    const struct { int x, y, row; } cases[] {
        { 4, 276, 0 }, { 105, 289, 0 }, { 50, 290, -1 }, { 50, 293, 1 }, { 50, 310, 2 }, { 50, 340, 3 },
        { 50, 341, -1 }, { 3, 280, -1 }, { 106, 280, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (strip->slotRowAt ({ c.x, c.y }), c.row) << c.x << ", " << c.y;
}
