/*
 * Checks the mixer's pan law and its bookkeeping of channels and tracks without running any audio.
 * The pan law is compared with fixed gains and then tested for steady power. The model tests each
 * use a Mixer of their own instead of the singleton, and run the message loop where its change
 * messages are counted.
 */
#include "engine/Mixer.h"
#include "Support/ChangeCounter.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (PanLaw, GivesTheConstantPowerGainsOfTheFastSine)
{
    struct Case { double pan; float left; float right; };

    const Case cases[] = {
        { -1.0, 1.0f, 0.0f },
        { -0.5, 0.924316f, 0.382129f },
        { 0.0, 0.707812f, 0.707812f },   // the approximation, not 0.7071
        { 1.0, 0.0f, 1.0f },
    };

    // The tolerance is tight enough to tell the fast sine from the exact one: at pan -0.5 the
    // exact left gain is cos(22.5 degrees) = 0.92388, not 0.924316.
    for (const auto& c : cases)
    {
        const auto gains = Mixer::getPanGains (c.pan);
        EXPECT_NEAR (gains.left, c.left, 2.0e-6) << "pan " << c.pan;
        EXPECT_NEAR (gains.right, c.right, 2.0e-6) << "pan " << c.pan;
    }

    // EXPECT_NEAR treats 0.0 and -0.0 alike, so the sign needs a check of its own.
    EXPECT_TRUE (std::signbit (Mixer::getPanGains (1.0).left)) << "hard right gives a negative zero on the left";
}

TEST (PanLaw, KeepsThePowerNearlyConstantAcrossThePan)
{
    // A step of 0.125 is exact in binary, so the loop does reach 1.0. At the centre the power is 2
    // * 0.707812 * 0.707812, about 1.002.
    for (double pan = -1.0; pan <= 1.0; pan += 0.125)
    {
        const auto gains = Mixer::getPanGains (pan);
        EXPECT_NEAR (gains.left * gains.left + gains.right * gains.right, 1.0f, 0.01f) << "pan " << pan;
    }
}

TEST (MixerModel, SortsChannelsIntoTypeListsAndLeavesUnknownTypesOut)
{
    Mixer mixer;
    const int types[] = { Mixer::Channel::bus, Mixer::Channel::inputs, 7, Mixer::Channel::outputs,
                          Mixer::Channel::aux, -1, Mixer::Channel::inputs, Mixer::Channel::master };

    // Ids are the position plus one, so the checks below can tell which channel went where. Types
    // 7 and -1 count in channels but appear in no type list.
    for (int i = 0; i < (int) std::size (types); ++i)
        mixer.addChannel (new Mixer::Channel (types[i], i + 1));

    ASSERT_EQ (mixer.channels.size(), std::size (types));
    ASSERT_EQ (mixer.inputs.size(), 2u);
    EXPECT_EQ (mixer.inputs[0]->id, 2);
    EXPECT_EQ (mixer.inputs[1]->id, 7);
    ASSERT_EQ (mixer.outputs.size(), 1u);
    EXPECT_EQ (mixer.outputs[0]->id, 4);
    ASSERT_EQ (mixer.aux.size(), 1u);
    EXPECT_EQ (mixer.aux[0]->id, 5);
    ASSERT_EQ (mixer.masterType.size(), 1u);
    ASSERT_EQ (mixer.buses.size(), 1u);
    EXPECT_EQ (mixer.buses[0]->id, 1);

    // The argument is a channel id and the result is the number removed. The channel has to leave
    // its type list too.
    EXPECT_EQ (mixer.removeChannels (2), 1);
    EXPECT_EQ (mixer.inputs.size(), 1u);

    mixer.clearChannels();
    EXPECT_TRUE (mixer.channels.empty());
    EXPECT_TRUE (mixer.inputs.empty() && mixer.outputs.empty() && mixer.aux.empty()
                 && mixer.masterType.empty() && mixer.buses.empty());
}

TEST (MixerModel, MasterChannelStartsAtUnityAndIsNotInTheChannelList)
{
    Mixer mixer;
    ASSERT_NE (mixer.masterChannel, nullptr);
    EXPECT_EQ (mixer.masterChannel->name, "Master");
    EXPECT_EQ (mixer.masterChannel->type, Mixer::Channel::master);
    EXPECT_EQ (mixer.masterChannel->id, -1);
    EXPECT_DOUBLE_EQ (mixer.masterChannel->volume.load(), 1.0);
    EXPECT_DOUBLE_EQ (mixer.masterChannel->pan.load(), 0.0);
    EXPECT_FALSE (mixer.masterChannel->mute.load());
    EXPECT_TRUE (mixer.channels.empty());
}

TEST (MixerModel, OnlyARegisteredTrackBecomesTheLastChangedTrack)
{
    Mixer mixer;
    ChangeCounter counter;
    mixer.addChangeListener (&counter);

    // The mixer never looks into a track; an address stands for one here.
    juce::ChangeBroadcaster trackBroadcaster, stranger;
    auto* track = reinterpret_cast<Track*> (&trackBroadcaster);

    // The sender is not registered, so neither the last changed track nor the listeners may be
    // touched.
    mixer.changeListenerCallback (&stranger);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (mixer.lastChangedTrack, nullptr);
    EXPECT_EQ (counter.count, 0);

    mixer.addTrack (track, &trackBroadcaster);
    // This reaches the mixer at once, but the mixer's own message to the counter is delivered by
    // the loop.
    trackBroadcaster.sendSynchronousChangeMessage();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (mixer.lastChangedTrack, track);
    EXPECT_EQ (counter.count, 1);

    // Removing a track also clears it as the last changed one, so no pointer to it is left behind.
    mixer.removeTrack (track);
    EXPECT_EQ (mixer.lastChangedTrack, nullptr);
    EXPECT_TRUE (mixer.tracks.empty());
    // The counter is declared after the mixer and destroyed before it, so it has to be taken off
    // the list first.
    mixer.removeChangeListener (&counter);
}
