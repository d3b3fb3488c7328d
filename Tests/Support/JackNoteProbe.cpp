/*
 * Sends a note to another JACK client and records what it answers, or records a client that plays
 * by itself. The constructor opens and activates the client, after which JACK calls process once
 * per period; a connection has to be made before anything useful is heard. The test's thread
 * leaves requests in atomics, and process takes them up at the start of a period. Samples go into
 * a buffer of fixed size, and the recorded count tells readers how much of it is filled.
 */
#include "Support/JackNoteProbe.h"
#include "Support/JackClientOpeningLock.h"
#include "Support/SanitizerBuild.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <cmath>

JackNoteProbe::JackNoteProbe (const juce::String& clientName, double secondsToRecord)
{
    const JackClientOpeningLock opening;
    auto* jackClient = jack_client_open (clientName.toRawUTF8(), JackNoStartServer, nullptr);
    if (jackClient == nullptr)
        return;

    sampleRate = jack_get_sample_rate (jackClient);
    // Sized before activation and not resized later, so process can write by index without
    // allocating. At 44100 Hz, 4 seconds give 176400 samples.
    recording.assign ((size_t) (secondsToRecord * sampleRate), 0.0f);
    midiOut = jack_port_register (jackClient, "notes", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    audioIn = jack_port_register (jackClient, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback (jackClient, processCallback, this);
    if (midiOut == nullptr || audioIn == nullptr || jack_activate (jackClient) != 0)
    {
        jack_client_close (jackClient);
        return;
    }
    // Set only once everything has succeeded: after a failure it stays null, isOpen returns false
    // and the destructor has nothing to close.
    client = jackClient;
}

JackNoteProbe::~JackNoteProbe()
{
    if (client != nullptr)
    {
        // Stops the process callback first, since it uses this object's members.
        jack_deactivate (static_cast<jack_client_t*> (client));
        jack_client_close (static_cast<jack_client_t*> (client));
    }
}

bool JackNoteProbe::connectTo (const juce::String& otherClient, juce::String& error)
{
    auto* jackClient = static_cast<jack_client_t*> (client);
    // jack_get_ports reads this as a regular expression; the anchor and the colon keep "synth"
    // from also matching "synth2:out".
    const auto pattern = "^" + otherClient + ":";

    const auto firstPort = [&] (const char* type, unsigned long flags) -> juce::String
    {
        const char** ports = jack_get_ports (jackClient, pattern.toRawUTF8(), type, flags);
        if (ports == nullptr)
            return {};
        // Copies the name before the array that holds it is freed.
        juce::String first (ports[0]);
        jack_free (ports);
        return first;
    };

    const auto midiIn = firstPort (JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
    const auto audioOut = firstPort (JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    if (midiIn.isEmpty() || audioOut.isEmpty())
    {
        error = "no MIDI input or audio output on " + otherClient;
        return false;
    }

    if (jack_connect (jackClient, jack_port_name (static_cast<jack_port_t*> (midiOut)), midiIn.toRawUTF8()) != 0
        || jack_connect (jackClient, audioOut.toRawUTF8(), jack_port_name (static_cast<jack_port_t*> (audioIn))) != 0)
    {
        error = "could not connect to " + midiIn + " and " + audioOut;
        return false;
    }
    return true;
}

bool JackNoteProbe::listenTo (const juce::String& otherClient, juce::String& error)
{
    auto* jackClient = static_cast<jack_client_t*> (client);
    const auto pattern = "^" + otherClient + ":";
    const char** ports = jack_get_ports (jackClient, pattern.toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);

    if (ports == nullptr)
    {
        error = "no audio output on " + otherClient;
        return false;
    }

    // One failed connection does not end the loop: the remaining outputs are still tried, and
    // error names the last that failed.
    bool connected = true;
    for (int i = 0; ports[i] != nullptr; ++i)
    {
        if (jack_connect (jackClient, ports[i], jack_port_name (static_cast<jack_port_t*> (audioIn))) != 0)
        {
            error = "could not connect to " + juce::String (ports[i]);
            connected = false;
        }
    }

    jack_free (ports);
    return connected;
}

void JackNoteProbe::listen (float level)
{
    // Stored before the flag, so the period that sees the request also sees its level.
    startLevel = level;
    startListening = true;

    // The next period takes it up and empties the recording; from then on
    // what is counted is the new recording.
    for (int waited = 0; startListening.load() && waited < 5000 * wirebank::test::timeScale; ++waited)
        juce::Thread::sleep (1);
}

void JackNoteProbe::playNote (int note, int velocity, double holdSeconds)
{
    // The note goes last because process acts on it, and by then needs the velocity and hold that
    // belong to it.
    velocityToPlay = velocity;
    holdFrames = (int) (holdSeconds * sampleRate);
    noteToPlay = note;
}

std::vector<float> JackNoteProbe::takeRecording() const
{
    return { recording.begin(), recording.begin() + recorded.load() };
}

int JackNoteProbe::processCallback (unsigned int frames, void* self)
{
    return static_cast<JackNoteProbe*> (self)->process (frames);
}

int JackNoteProbe::process (unsigned int frames)
{
    auto* midiBuffer = jack_port_get_buffer (static_cast<jack_port_t*> (midiOut), frames);
    // JACK requires this in every period before events are written.
    jack_midi_clear_buffer (midiBuffer);
    const auto* input = static_cast<const float*> (jack_port_get_buffer (static_cast<jack_port_t*> (audioIn), frames));

    // The exchange takes each request once. A note goes before a waiting listen request, which
    // stays set for a later period.
    if (const auto note = noteToPlay.exchange (-1); note >= 0)
    {
        const unsigned char noteOn[] { 0x90, (unsigned char) note, (unsigned char) velocityToPlay.load() };
        jack_midi_event_write (midiBuffer, 0, noteOn, 3);
        playingNote = note;
        sounding = false;
        framesSinceOnset = 0;
        noteOffSent = false;
        playing = true;
    }
    else if (startListening.exchange (false))
    {
        recorded.store (0);   // a new listening replaces what the last one recorded
        sounding = false;
        framesSinceOnset = 0;
        noteOffSent = true;   // the other client plays and ends its own notes
        playing = true;
    }
    else if (sounding && ! noteOffSent && framesSinceOnset >= holdFrames.load())
    {
        // The hold counts recorded frames from the onset and is checked once per period: 22050
        // frames with periods of 512 end after 44 full periods, at 22528.
        const unsigned char noteOff[] { 0x80, (unsigned char) playingNote, 0 };
        jack_midi_event_write (midiBuffer, 0, noteOff, 3);
        noteOffSent = true;
    }

    if (playing)
    {
        // What comes back in this period answers earlier periods' MIDI, which
        // is fine for level and pitch. Recording starts at the first sample
        // that is not silent.
        auto position = recorded.load();
        for (unsigned int i = 0; i < frames && position < (int) recording.size(); ++i)
        {
            // Only the onset is gated; later quiet samples are kept. With the onset at index 100
            // of 512 frames, this period adds 412 samples.
            if (! sounding && std::abs (input[i]) <= startLevel.load (std::memory_order_relaxed))
                continue;
            sounding = true;
            recording[(size_t) position++] = input[i];
            ++framesSinceOnset;
        }
        // Published after the samples are written, so a reader that sees the count finds them in
        // place.
        recorded.store (position);
    }
    return 0;
}
