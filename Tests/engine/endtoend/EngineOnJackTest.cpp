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
#include <memory>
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
        // The device stops before the mixer's channels go.
        recorder.reset();
        rig.reset();
        Mixer::getInstance()->clearChannels();
        AudioManager::getInstance()->setDeviceManager (nullptr);
    }

    /** A mono sine at note 69 with amplitude 1 into both inputs of an "Audio
        out", played by the engine on a JACK dummy server and recorded there. */
    void playSinePatchOnJack()
    {
        server = std::make_unique<ScopedJackServer> (serverRate, 512);
        ASSERT_TRUE (server->isRunning()) << server->getLog();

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

        rig = std::make_unique<JackEngineRig>();
        ASSERT_EQ (rig->open (editor, *output), "JACK");

        recorder = std::make_unique<JackRecorder> (server->getServerName());
        ASSERT_TRUE (recorder->isOpen());
        ASSERT_TRUE (recorder->connectFrom ("Wirebank"));
        juce::Thread::sleep (200);  // let the connections settle
    }

    std::unique_ptr<ScopedJackServer> server;
    SynthEditor editor { 44100.0, 512 };
    std::unique_ptr<JackEngineRig> rig;
    std::unique_ptr<JackRecorder> recorder;
};
}

TEST_F (EngineOnJack, PlaysASinePatchThroughTheDeviceAndSkipsWhileTheGraphIsLocked)
{
    playSinePatchOnJack();
    if (HasFatalFailure())
        return;

    const auto playing = recorder->record (1000);
    ASSERT_GT (playing.size(), (size_t) serverRate / 4);
    EXPECT_NEAR (frequencyOf (playing), 440.0, 1.0);

    // Amplitude 1 through the centred output channel and the centred master.
    const auto centre = Mixer::getPanGains (0.0).left;
    EXPECT_NEAR (peakOf (playing), centre * centre, 0.01f);

    std::vector<float> whileLocked;
    {
        const juce::ScopedLock graphLock (AudioManager::getInstance()->getEngineLock());
        juce::Thread::sleep (100);  // a block already rendered may still be on its way
        whileLocked = recorder->record (500);
    }

    // The device kept running (nothing waited on the lock) and carried silence.
    // A callback stuck on the lock would stall the whole graph and leave the
    // recorder next to nothing; a loaded machine only makes the dummy server's
    // clock drop some cycles, so a quarter of the time is asked for.
    EXPECT_GT (whileLocked.size(), (size_t) serverRate * 5 / 40);
    EXPECT_EQ (peakOf (whileLocked), 0.0f);

    juce::Thread::sleep (100);
    EXPECT_NEAR (peakOf (recorder->record (300)), centre * centre, 0.01f);
}

TEST_F (EngineOnJack, TheOutputStripsVolumePanAndMuteShapeWhatTheDevicePlays)
{
    playSinePatchOnJack();
    if (HasFatalFailure())
        return;
    ASSERT_EQ (Mixer::getInstance()->outputs.size(), 1u);
    auto& strip = *Mixer::getInstance()->outputs[0];

    // Each setting reaches the device within a block or two: skip those, then measure.
    const auto peaksAfterChange = [this]
    {
        juce::Thread::sleep (100);
        const auto [left, right] = recorder->recordStereo (300);
        EXPECT_GT (left.size(), (size_t) serverRate / 20) << "the device kept running";
        return std::pair<float, float> { peakOf (left), peakOf (right) };
    };

    // The output strip's and the centred master's pan gains multiply.
    const auto master = Mixer::getPanGains (0.0);
    struct Case { const char* setting; double volume, pan; bool mute; };
    const Case cases[] {
        { "unity, centred", 1.0, 0.0, false },
        { "half volume", 0.5, 0.0, false },
        { "hard left", 1.0, -1.0, false },
        { "hard right at a quarter", 0.25, 1.0, false },
        { "muted", 1.0, 0.0, true },
        { "unmuted again", 1.0, 0.0, false },
    };

    for (const auto& c : cases)
    {
        strip.volume = c.volume;
        strip.pan = c.pan;
        strip.mute = c.mute;
        const auto [left, right] = peaksAfterChange();

        const auto gains = Mixer::getPanGains (c.pan);
        const auto level = c.mute ? 0.0f : (float) c.volume;
        EXPECT_NEAR (left, level * gains.left * master.left, 0.01f) << c.setting;
        EXPECT_NEAR (right, level * gains.right * master.right, 0.01f) << c.setting;
    }
}
