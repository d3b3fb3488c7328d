#pragma once

#include "Support/JackDeviceOpening.h"
#include "engine/AudioEngine.h"
#include "engine/AudioOut.h"
#include "engine/UncheckedReads.h"
#include "engine/Mixer.h"
#include "engine/MixerPanel.h"
#include "project/AudioManager.h"
#include "ui/patch/SynthEditor.h"

#include <juce_core/juce_core.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <utility>
#include <cmath>
#include <vector>

// What the end-to-end tests use to hear the engine on a private JACK server.

inline constexpr int serverRate = 44100;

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
        startCapture();
        juce::Thread::sleep (milliseconds);
        return stopCapture();
    }

    /** Records for the given time and returns both channels. */
    std::pair<std::vector<float>, std::vector<float>> recordStereo (int milliseconds)
    {
        auto leftChannel = record (milliseconds);
        return { std::move (leftChannel), { right.begin(), right.begin() + (std::ptrdiff_t) written.load() } };
    }

    void startCapture()
    {
        written = 0;
        capturing = true;
    }

    /** The number of samples the capture under way holds so far. */
    int getNumCaptured() const noexcept   { return written.load(); }

    /** Waits until the capture under way holds the given number of samples
        (or its memory is full). Counting samples instead of sleeping a fixed
        time keeps a test independent of how late a loaded machine runs it
        and of the cycles the dummy server drops. False after maxMilliseconds. */
    bool waitUntilCaptured (int samples, int maxMilliseconds)
    {
        samples = std::min (samples, (int) left.size());

        for (int waited = 0; written.load() < samples && waited < maxMilliseconds; waited += 5)
            juce::Thread::sleep (5);

        return written.load() >= samples;
    }

    /** Ends a capture and returns the left channel. */
    std::vector<float> stopCapture()
    {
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

        // The recorder and the engine's device are two JACK clients of one
        // process, and these input buffers are the device's output buffers.
        // JACK runs the connected clients one after the other, handing over
        // through futexes the thread sanitizer cannot see (libjack is not
        // instrumented): it would call every block read here a race with the
        // write before it.
        [[maybe_unused]] const UncheckedReads orderedByJack;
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

/** Frequency from the median distance between rising zero crossings (placed
    between samples by linear interpolation). The median ignores the odd long
    gap where a loaded machine made the dummy server's clock drop a cycle and
    the device carried a block of silence. */
inline double frequencyOf (const std::vector<float>& signal)
{
    std::vector<double> crossings;

    for (size_t i = 1; i < signal.size(); ++i)
        if (signal[i - 1] < 0.0f && signal[i] >= 0.0f)
            crossings.push_back ((double) (i - 1) + (double) signal[i - 1] / (double) (signal[i - 1] - signal[i]));

    if (crossings.size() < 3)
        return 0.0;

    std::vector<double> periods;
    for (size_t i = 1; i < crossings.size(); ++i)
        periods.push_back (crossings[i] - crossings[i - 1]);

    std::nth_element (periods.begin(), periods.begin() + (std::ptrdiff_t) (periods.size() / 2), periods.end());
    return serverRate / periods[periods.size() / 2];
}

inline float peakOf (const std::vector<float>& signal)
{
    float peak = 0.0f;

    for (auto sample : signal)
        peak = std::max (peak, std::abs (sample));

    return peak;
}


/** The engine running a patch on JUCE's JACK device, its output module on a
    strip of the mixer panel. Closes the device when it goes. */
class JackEngineRig
{
public:
    /** Opens the device; returns the device type name ("JACK" when it worked). */
    juce::String open (SynthEditor& editor, AudioOut& output, TrackNavigator* arrangement = nullptr)
    {
        auto panel = std::make_shared<MixerPanel>();
        const int stripId = panel->addChannel ("Out 1", Mixer::Channel::outputs);
        output.channelId = stripId;
        panel->setModule (stripId, &output);
        panel->audioOutputs.push_back (&output);

        engine.patchEditor = &editor;
        engine.mixerPanel = panel;
        engine.arrangement = arrangement;
        engine.engineRunning = true;

        const auto type = wirebank::test::openJackDevice (deviceManager, 0, 2);
        AudioManager::getInstance()->setDeviceManager (&deviceManager);
        player.setSource (&engine);
        deviceManager.addAudioCallback (&player);
        return type;
    }

    ~JackEngineRig()
    {
        deviceManager.removeAudioCallback (&player);
        player.setSource (nullptr);
        deviceManager.closeAudioDevice();
        AudioManager::getInstance()->setDeviceManager (nullptr);
    }

    AudioEngine engine;
    juce::AudioDeviceManager deviceManager;
    juce::AudioSourcePlayer player;
};
