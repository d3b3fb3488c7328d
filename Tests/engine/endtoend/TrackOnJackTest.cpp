#include "Support/JackServer.h"
#include "Support/SanitizerBuild.h"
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

#include <algorithm>
#include <vector>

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

    // Stopped, the track is silent for as long as the device runs.
    recorder.startCapture();
    ASSERT_TRUE (recorder.waitUntilCaptured (serverRate * 3 / 10, 30000 * wirebank::test::timeScale));
    EXPECT_EQ (peakOf (recorder.stopCapture()), 0.0f);

    // The capture runs before the transport starts, so the region's beginning
    // is heard however long a loaded machine keeps this thread from running;
    // what the device carries until then is silence.
    recorder.startCapture();
    const auto beforeStart = recorder.getNumCaptured();
    navigator.setPlaying (true);
    ASSERT_TRUE (recorder.waitUntilCaptured (beforeStart + serverRate * 9 / 10, 30000 * wirebank::test::timeScale));
    const auto heard = recorder.stopCapture();
    const auto position = navigator.getSamplePosition();
    navigator.setPlaying (false);

    const std::vector<float> playing (heard.begin() + beforeStart, heard.end());
    const auto firstSound = std::find_if (playing.begin(), playing.end(), [] (float sample) { return sample != 0.0f; });
    ASSERT_NE (firstSound, playing.end()) << "the track stayed silent; the transport is at " << position;
    EXPECT_NEAR (frequencyOf (playing), 440.0, 1.0);

    // 0.5 through the bridge's centred sine-cosine pan, then the output channel and the master.
    const auto centre = Mixer::getPanGains (0.0).left;
    EXPECT_NEAR (peakOf (playing), 0.5f * 0.70710678f * centre * centre, 0.01f);

    // The transport moved on with every block that carried the region.
    EXPECT_GE (position, (int) (playing.end() - firstSound));
}
