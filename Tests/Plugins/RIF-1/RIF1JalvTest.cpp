#include <gtest/gtest.h>

#include "Support/JackServer.h"
#include "Support/OpenStandardInput.h"
#include "Support/ProcessRunner.h"
#include "Support/TemporaryHome.h"
#include "Support/SanitizerBuild.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <array>
#include <atomic>
#include <cstdlib>

namespace
{
    /** The test's own JACK client: sends a controller until the plug-in
        passes it back, which shows that both connections carry messages and
        that jalv runs the plug-in; then plays a chord from its MIDI output
        while `holding` is set and records the note-ons that reach its MIDI input. */
    class ChordClient
    {
    public:
        ChordClient()
        {
            client = jack_client_open ("rif1-test-keys", JackNoStartServer, nullptr);
            if (client == nullptr)
                return;
            out = jack_port_register (client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
            in = jack_port_register (client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
            jack_set_process_callback (client, [] (jack_nframes_t frames, void* self) { return static_cast<ChordClient*> (self)->process (frames); }, this);
            active = jack_activate (client) == 0;
        }

        ~ChordClient()
        {
            if (client != nullptr)
            {
                jack_deactivate (client);
                jack_client_close (client);
            }
        }

        bool isActive() const noexcept { return active; }
        jack_client_t* get() const noexcept { return client; }

        /** The received note numbers, in order. */
        juce::String describeReceived() const
        {
            juce::StringArray notes;
            for (int i = 0; i < std::min (numReceived.load(), (int) received.size()); ++i)
                notes.add (juce::String (received[(size_t) i]));
            return "received: " + notes.joinIntoString (" ");
        }

        std::atomic<bool> answered { false };
        std::atomic<bool> holding { false };
        std::array<int, 256> received {};
        std::atomic<int> numReceived { 0 };
        std::atomic<int> receivedOnOtherChannels { 0 };

    private:
        int process (jack_nframes_t frames)
        {
            auto* inBuffer = jack_port_get_buffer (in, frames);
            const auto count = jack_midi_get_event_count (inBuffer);
            for (uint32_t i = 0; i < count; ++i)
            {
                jack_midi_event_t event;
                if (jack_midi_event_get (&event, inBuffer, i) != 0 || event.size < 3)
                    continue;
                if (event.buffer[0] == 0xb0 && event.buffer[1] == probeController)
                    answered = true;
                if ((event.buffer[0] & 0xf0) != 0x90 || event.buffer[2] == 0)
                    continue;
                if ((event.buffer[0] & 0x0f) != 0)
                    receivedOnOtherChannels++;
                const auto index = numReceived.load();
                if (index < (int) received.size())
                {
                    received[(size_t) index] = event.buffer[1];
                    numReceived.store (index + 1);
                }
            }

            auto* outBuffer = jack_port_get_buffer (out, frames);
            jack_midi_clear_buffer (outBuffer);
            if (! answered.load())
            {
                const jack_midi_data_t probe[] { 0xb0, probeController, 0 };
                jack_midi_event_write (outBuffer, 0, probe, 3);
            }

            const auto shouldHold = holding.load();
            if (shouldHold != sentHold)
            {
                writeChord (outBuffer, shouldHold);
                sentHold = shouldHold;
            }
            return 0;
        }

        static void writeChord (void* outBuffer, bool noteOn)
        {
            for (const auto note : { 60, 64, 67 })
            {
                const jack_midi_data_t message[] { (jack_midi_data_t) (noteOn ? 0x90 : 0x80), (jack_midi_data_t) note,
                                                   (jack_midi_data_t) (noteOn ? 100 : 0) };
                jack_midi_event_write (outBuffer, 0, message, 3);
            }
        }

        /** The modulation wheel: the arpeggiator passes it through untouched. */
        static constexpr jack_midi_data_t probeController = 1;
        jack_client_t* client = nullptr;
        jack_port_t* out = nullptr;
        jack_port_t* in = nullptr;
        bool active = false;
        bool sentHold = false;
    };

    /** Sleeps until the condition holds or the time is up; the condition's last value. */
    template <typename Condition>
    bool waitFor (Condition condition, int milliseconds)
    {
        for (int waited = 0; ! condition() && waited < milliseconds * wirebank::test::timeScale; waited += 20)
            juce::Thread::sleep (20);
        return condition();
    }

    juce::String firstPort (jack_client_t* client, const char* pattern, unsigned long flags)
    {
        juce::String name;
        if (const auto** ports = jack_get_ports (client, pattern, JACK_DEFAULT_MIDI_TYPE, flags))
        {
            if (ports[0] != nullptr)
                name = ports[0];
            jack_free (ports);
        }
        return name;
    }
}

// jalv, a plain LV2 host, runs the built RIF-1 bundle as a JACK client: a
// chord from the test's MIDI port comes back as an arpeggio. The two clients
// feed each other in a loop; the server waits for both every cycle, so each
// block one writes is read exactly once by the other, however late either runs.
TEST (RIF1Jalv, ArpeggiatesAChordFromAJackMidiPort)
{
#if defined (WIREBANK_SANITIZED_BUILD)
    GTEST_SKIP() << "jalv would load an instrumented bundle without the sanitizer runtime";
#endif
    ScopedTemporaryHome home;
    ScopedJackServer jack (44100, 512, 2, ScopedJackServer::Cycles::waitForEveryClient);
    ASSERT_TRUE (jack.isRunning()) << jack.getLog();

    const auto bundleFolder = juce::File (RIF1_LV2_BUNDLE).getParentDirectory();
    ::setenv ("LV2_PATH", bundleFolder.getFullPathName().toRawUTF8(), 1);
    const auto log = home.getHome().getChildFile ("jalv.log");
    OpenStandardInput console;
    ChildUnderTest jalv ({ "jalv", "-n", "rif1-under-test", RIF1_LV2_URI }, log);
    console.restoreOwnInput();
    ::unsetenv ("LV2_PATH");
    ASSERT_TRUE (jalv.isStarted());

    ChordClient keys;
    ASSERT_TRUE (keys.isActive());

    juce::String pluginIn, pluginOut;
    for (int attempt = 0; attempt < 100 && (pluginIn.isEmpty() || pluginOut.isEmpty()) && jalv.isRunning(); ++attempt)
    {
        juce::Thread::sleep (100);
        pluginIn = firstPort (keys.get(), "^rif1-under-test:", JackPortIsInput);
        pluginOut = firstPort (keys.get(), "^rif1-under-test:", JackPortIsOutput);
    }
    ASSERT_TRUE (pluginIn.isNotEmpty() && pluginOut.isNotEmpty()) << log.loadFileAsString();

    // jalv shows its ports before it activates its client, and JACK refuses to
    // connect the ports of a client that is not active yet: a loaded machine
    // leaves time between the two.
    const auto connectOnceActive = [&] (const juce::String& from, const juce::String& to)
    {
        int result = -1;
        for (int attempt = 0; attempt < 100 && result != 0 && jalv.isRunning(); ++attempt)
            if ((result = jack_connect (keys.get(), from.toRawUTF8(), to.toRawUTF8())) != 0)
                juce::Thread::sleep (100);
        return result;
    };
    ASSERT_EQ (connectOnceActive ("rif1-test-keys:out", pluginIn), 0) << log.loadFileAsString();
    ASSERT_EQ (connectOnceActive (pluginOut, "rif1-test-keys:in"), 0) << log.loadFileAsString();

    ASSERT_TRUE (waitFor ([&] { return keys.answered.load(); }, 30000)) << log.loadFileAsString();
    EXPECT_EQ (keys.numReceived.load(), 0) << keys.describeReceived();

    // 1/16 at 120 bpm: eight steps in a second.
    keys.holding = true;
    waitFor ([&] { return keys.numReceived.load() >= 6; }, 30000);
    keys.holding = false;

    ASSERT_GE (keys.numReceived.load(), 6) << keys.describeReceived() << "\n" << log.loadFileAsString();
    // The steps climb the chord from its lowest note and wrap.
    const int expected[] { 60, 64, 67, 60, 64, 67 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (keys.received[(size_t) i], expected[i]) << "step " << i << ", " << keys.describeReceived();
    EXPECT_EQ (keys.receivedOnOtherChannels.load(), 0) << keys.describeReceived();

    EXPECT_TRUE (jalv.isRunning()) << log.loadFileAsString();
    jalv.stop();
}
