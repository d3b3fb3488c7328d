#include "Support/JackServer.h"
#include "Support/TemporaryHome.h"
#include "JackRig.h"

#include "engine/AudioDeviceOpener.h"
#include "engine/AudioEngine.h"
#include "engine/AudioOut.h"
#include "engine/Mixer.h"
#include "engine/MixerPanel.h"
#include "engine/TrackIn.h"
#include "graph/Pin.h"
#include "project/AudioManager.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"

#include <gtest/gtest.h>

namespace
{
class TrackOnJack : public TemporaryHomeTest
{
protected:
    ~TrackOnJack() override
    {
        Mixer::getInstance()->clearChannels();
        AudioManager::getInstance()->setDeviceManager (nullptr);
    }
};
}

TEST_F (TrackOnJack, AnAudioRegionPlaysThroughTheTrackBridgeOnceTheTransportRuns)
{
    ScopedJackServer server (serverRate, 512);
    ASSERT_TRUE (server.isRunning()) << server.getLog();

    // One audio track whose region holds two seconds of a 440 Hz sine of amplitude 0.5.
    TrackNavigator navigator;
    auto* track = navigator.addTrack (Track::AUDIO, serverRate);
    juce::AudioBuffer<float> sine (1, 2 * serverRate);

    for (int i = 0; i < sine.getNumSamples(); ++i)
        sine.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / serverRate));

    track->addRegion (&sine, serverRate, 0, sine.getNumSamples());

    SynthEditor editor (serverRate, 512);
    auto& root = *editor.root;
    auto* bridge = new TrackIn (0, &navigator, serverRate, 512);
    auto* output = new AudioOut();
    root.modules->insert (root.modules->end(), { bridge, output });
    bridge->configurePins();
    bridge->bindTrack (track);
    output->configurePins();
    output->pins[0]->connections.push_back (bridge->pins[2]);
    output->pins[1]->connections.push_back (bridge->pins[3]);

    JackEngineRig rig;
    ASSERT_EQ (rig.open (editor, *output, &navigator), "JACK");

    JackRecorder recorder (server.getServerName());
    ASSERT_TRUE (recorder.isOpen());
    ASSERT_TRUE (recorder.connectFrom ("Wirebank"));
    juce::Thread::sleep (200);

    EXPECT_EQ (peakOf (recorder.record (300)), 0.0f);   // stopped: the track is silent

    navigator.setPlaying (true);
    juce::Thread::sleep (100);
    const auto playing = recorder.record (1000);
    navigator.setPlaying (false);

    ASSERT_GT (playing.size(), (size_t) serverRate * 8 / 10);
    EXPECT_NEAR (frequencyOf (playing), 440.0, 1.0);

    // 0.5 through the bridge's centred sine-cosine pan, then the output channel and the master.
    const auto centre = Mixer::getPanGains (0.0).left;
    EXPECT_NEAR (peakOf (playing), 0.5f * 0.70710678f * centre * centre, 0.01f);
    EXPECT_GT (navigator.getSamplePosition(), serverRate * 9 / 10);
}
