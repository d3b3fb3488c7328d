#include "ui/main/MainComponent.h"

#include "app/QuickstartComponent.h"
#include "engine/MidiProcessor.h"
#include "engine/Mixer.h"
#include "modules/control/MidiGate.h"
#include "project/Project.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"

#include "Support/TemporaryHome.h"
#include "ui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    /** The main component without a device, in a temporary home. */
    class SelectedChannelFeed : public TemporaryHomeTest
    {
    public:
        SelectedChannelFeed() { QuickstartComponent::setShowOnStartup (false); }

        ~SelectedChannelFeed() override
        {
            studio = nullptr;
            Mixer::getInstance()->clearChannels();

            if (auto* project = Project::getInstance())
                project->getUndoManager()->clearUndoHistory();
        }

        std::unique_ptr<Track> trackOnChannel (int channel)
        {
            auto track = std::make_unique<Track> (Track::MIDI, 44100.0, &studio->getTrackNavigator()->dragger);
            track->midiChannel = channel;
            return track;
        }

        /** A note-on from a thread of the test, as the device's thread hands it over. */
        void playNote (int channel, int note)
        {
            std::thread device ([this, channel, note]
            {
                studio->getMidiProcessor()->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100));
            });
            device.join();
            deliverMessages (100);
        }

        juce::AudioDeviceManager devices;
        std::unique_ptr<MainComponent> studio = std::make_unique<MainComponent> (devices);
    };
}

TEST_F (SelectedChannelFeed, TheSelectedTracksChannelChoosesWhichGatesTheLiveNotesOpen)
{
    auto& arrangement = *studio->getTrackNavigator();
    auto& router = *studio->getMidiProcessor();
    auto& root = *studio->getPatchEditor()->root;

    auto* gateFive = new MidiGate();
    gateFive->setChannel (5);
    auto* gateTwo = new MidiGate();
    gateTwo->setChannel (2);
    root.modules->push_back (gateFive);
    root.modules->push_back (gateTwo);

    ASSERT_EQ (router.selectedChannel.load(), 0) << "no track selected yet";
    playNote (1, 60);
    EXPECT_FALSE (gateFive->isOpen());
    EXPECT_FALSE (gateTwo->isOpen());

    // A lane inserted becomes the selected one and the arrangement tells the window.
    arrangement.insertTrackAt (trackOnChannel (2), 0);
    arrangement.insertTrackAt (trackOnChannel (5), 1);
    deliverMessages (100);
    EXPECT_EQ (router.selectedChannel.load(), 5);

    playNote (1, 60);   // whatever channel the keyboard sends on
    EXPECT_TRUE (gateFive->isOpen());
    EXPECT_FALSE (gateTwo->isOpen());

    // The selected lane goes: the first lane is selected, and its channel counts.
    int index = -1;
    auto detached = arrangement.detachTrack (arrangement.getTrack (1), index);
    deliverMessages (100);
    EXPECT_EQ (router.selectedChannel.load(), 2);

    // No lane left: the last channel stays (nothing is selected to take it from).
    arrangement.clearTracks();
    deliverMessages (100);
    EXPECT_EQ (arrangement.getCurrentTrack(), nullptr);
    EXPECT_EQ (router.selectedChannel.load(), 2);
}
