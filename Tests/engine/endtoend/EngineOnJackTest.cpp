#include "Support/JackServer.h"
#include "Support/TemporaryHome.h"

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
#include <jack/jack.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace
{
constexpr int serverRate = 44100;

/** A JACK client of the test's own that records what arrives at its two
    input ports into memory made beforehand. */
class JackRecorder
{
public:
    explicit JackRecorder (const juce::String& serverName)
        : left ((size_t) serverRate * 4), right ((size_t) serverRate * 4)
    {
        jack_status_t status {};
        client = jack_client_open ("wirebank-test-recorder",
                                   (jack_options_t) (JackNoStartServer | JackServerName),
                                   &status, serverName.toRawUTF8());
        if (client == nullptr)
            return;

        inputs[0] = jack_port_register (client, "in_l", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        inputs[1] = jack_port_register (client, "in_r", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback (client, processCallback, this);
        jack_activate (client);
    }

    ~JackRecorder()
    {
        if (client != nullptr)
        {
            jack_deactivate (client);
            jack_client_close (client);
        }
    }

    bool isOpen() const noexcept { return client != nullptr && inputs[0] != nullptr && inputs[1] != nullptr; }

    /** Connects the first two audio outputs whose names start with
        clientPrefix to this recorder's inputs. */
    bool connectFrom (const juce::String& clientPrefix)
    {
        const char** ports = jack_get_ports (client, (clientPrefix + ".*").toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);

        if (ports == nullptr)
            return false;

        bool connected = ports[0] != nullptr && ports[1] != nullptr
                      && jack_connect (client, ports[0], jack_port_name (inputs[0])) == 0
                      && jack_connect (client, ports[1], jack_port_name (inputs[1])) == 0;
        jack_free (ports);
        return connected;
    }

    /** Records for the given time and returns the left channel. */
    std::vector<float> record (int milliseconds)
    {
        written = 0;
        capturing = true;
        juce::Thread::sleep (milliseconds);
        capturing = false;
        juce::Thread::sleep (50);  // a cycle under way finishes
        return { left.begin(), left.begin() + written.load() };
    }

private:
    static int processCallback (jack_nframes_t frames, void* arg)
    {
        auto& self = *static_cast<JackRecorder*> (arg);

        if (! self.capturing)
            return 0;

        const auto start = (size_t) self.written.load();

        if (start + frames > self.left.size())
            return 0;

        const auto* l = static_cast<const float*> (jack_port_get_buffer (self.inputs[0], frames));
        const auto* r = static_cast<const float*> (jack_port_get_buffer (self.inputs[1], frames));
        std::copy (l, l + frames, self.left.begin() + (std::ptrdiff_t) start);
        std::copy (r, r + frames, self.right.begin() + (std::ptrdiff_t) start);
        self.written = (int) (start + frames);
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* inputs[2] {};
    std::vector<float> left, right;
    std::atomic<int> written { 0 };
    std::atomic<bool> capturing { false };
};

/** Frequency from the rising zero crossings between the first and the last. */
double frequencyOf (const std::vector<float>& signal)
{
    long first = -1, last = -1;
    int crossings = 0;

    for (size_t i = 1; i < signal.size(); ++i)
    {
        if (signal[i - 1] < 0.0f && signal[i] >= 0.0f)
        {
            if (first < 0)
                first = (long) i;
            else
                ++crossings;

            last = (long) i;
        }
    }

    return last > first ? crossings * serverRate / (double) (last - first) : 0.0;
}

float peakOf (const std::vector<float>& signal)
{
    float peak = 0.0f;

    for (auto sample : signal)
        peak = std::max (peak, std::abs (sample));

    return peak;
}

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

    auto panel = std::make_shared<MixerPanel>();
    const int stripId = panel->addChannel ("Out 1", Mixer::Channel::outputs);
    output->channelId = stripId;
    panel->setModule (stripId, output);
    panel->audioOutputs.push_back (output);

    AudioEngine engine;
    engine.patchEditor = &editor;
    engine.mixerPanel = panel;
    engine.engineRunning = true;

    juce::AudioDeviceManager deviceManager;
    ASSERT_EQ (AudioDeviceOpener::open (deviceManager, 0, 2), "JACK");
    AudioManager::getInstance()->setDeviceManager (&deviceManager);

    juce::AudioSourcePlayer player;
    player.setSource (&engine);
    deviceManager.addAudioCallback (&player);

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
    EXPECT_GT (whileLocked.size(), (size_t) serverRate * 4 / 10);
    EXPECT_EQ (peakOf (whileLocked), 0.0f);

    juce::Thread::sleep (100);
    EXPECT_NEAR (peakOf (recorder.record (300)), centre * centre, 0.01f);

    deviceManager.removeAudioCallback (&player);
    player.setSource (nullptr);
    deviceManager.closeAudioDevice();
}
