#include "Support/JackServer.h"
#include "Support/TemporaryHome.h"
#include "JackRig.h"

#include "engine/AudioDeviceOpener.h"
#include "engine/AudioEngine.h"
#include "engine/AudioOut.h"
#include "engine/Mixer.h"
#include "engine/MixerPanel.h"
#include "graph/Pin.h"
#include "modules/sound/OscillatorModule.h"
#include "modules/sound/dsp/Sine.h"
#include "project/AudioManager.h"
#include "ui/patch/SynthEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace
{
/** A module with two value outputs standing in for the two knobs of the patch. */
class Values : public Module
{
public:
    Values (float first, float second) : Module ("Values")
    {
        for (auto value : { first, second })
        {
            auto* pin = new Pin (Terminal::VALUE);
            pin->value = value;
            addPin (Terminal::OUT, pin);
        }
    }
};

class EngineOnJack : public TemporaryHomeTest
{
protected:
    ~EngineOnJack() override
    {
        Mixer::getInstance()->clearChannels();
        AudioManager::getInstance()->setDeviceManager (nullptr);
    }
};
}

TEST_F (EngineOnJack, PlaysASinePatchThroughTheDeviceAndSkipsWhileTheGraphIsLocked)
{
    ScopedJackServer server (serverRate, 512);
    ASSERT_TRUE (server.isRunning()) << server.getLog();

    // The patch: a mono sine at note 69 with amplitude 1 into an "Audio out".
    SynthEditor editor (44100.0, 512);
    auto& root = *editor.root;
    auto* values = new Values (1.0f, 69.0f);
    auto* sine = new OscillatorModule<Sine> (44100.0, 512, nullptr);
    auto* output = new AudioOut();
    root.modules->insert (root.modules->end(), { values, sine, output });

    sine->configurePins();
    sine->setMono (true);
    sine->pins[2]->connections.push_back (values->pins[0]);  // A = 1
    sine->pins[0]->connections.push_back (values->pins[1]);  // P = 69
    output->configurePins();
    output->pins[0]->connections.push_back (sine->pins[3]);
    output->pins[1]->connections.push_back (sine->pins[3]);

    JackEngineRig rig;
    ASSERT_EQ (rig.open (editor, *output), "JACK");

    JackRecorder recorder (server.getServerName());
    ASSERT_TRUE (recorder.isOpen());
    ASSERT_TRUE (recorder.connectFrom ("JUCEJack"));
    juce::Thread::sleep (200);  // let the connections settle

    const auto playing = recorder.record (1000);
    ASSERT_GT (playing.size(), (size_t) serverRate * 8 / 10);
    EXPECT_NEAR (frequencyOf (playing), 440.0, 1.0);

    // Amplitude 1 through the centred output channel and the centred master.
    const auto centre = Mixer::getPanGains (0.0).left;
    EXPECT_NEAR (peakOf (playing), centre * centre, 0.01f);

    std::vector<float> whileLocked;
    {
        const juce::ScopedLock graphLock (AudioManager::getInstance()->getEngineLock());
        juce::Thread::sleep (100);  // a block already rendered may still be on its way
        whileLocked = recorder.record (500);
    }

    // The device kept running (nothing waited on the lock) and carried silence.
    // A callback stuck on the lock would stall the whole graph and leave the
    // recorder next to nothing; a loaded machine only makes the dummy server's
    // clock drop some cycles, so a quarter of the time is asked for.
    EXPECT_GT (whileLocked.size(), (size_t) serverRate * 5 / 40);
    EXPECT_EQ (peakOf (whileLocked), 0.0f);

    juce::Thread::sleep (100);
    EXPECT_NEAR (peakOf (recorder.record (300)), centre * centre, 0.01f);
}
