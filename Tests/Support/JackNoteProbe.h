#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

/** A JACK client of the test itself: a MIDI output that plays one note and an
    audio input that records what comes back, for checking an instrument that
    runs in another process (jalv). Connects to the default server, which
    ScopedJackServer names. Link the test with libjack. */
class JackNoteProbe
{
public:
    explicit JackNoteProbe (const juce::String& clientName, double secondsToRecord = 4.0);
    ~JackNoteProbe();

    bool isOpen() const noexcept { return client != nullptr; }
    double getSampleRate() const noexcept { return sampleRate; }

    /** Connects our MIDI output to the other client's first MIDI input and its
        first audio output to our input; false when either is missing. */
    bool connectTo (const juce::String& otherClient, juce::String& error);

    /** Connects every audio output of the other client to our input (JACK
        sums them), for an application that plays notes of its own; false when
        it has none. */
    bool listenTo (const juce::String& otherClient, juce::String& error);

    /** Records from the next sample that is not silent, without sending a
        note, in place of what was recorded before. An instrument that has
        played keeps a floor of noise a little above the default: a louder
        level to start at skips it. */
    void listen (float level = silence);

    /** Below what any of the instruments' first samples reach, above the
        denormal dust a silent plug-in may put out. */
    static constexpr float silence = 1.0e-6f;

    /** Sends the note-on now (within the next period) and the note-off once
        the note has sounded for holdSeconds. */
    void playNote (int note, int velocity, double holdSeconds);

    /** Samples recorded since the note began to sound: its first sample that
        is not silent comes first. A loaded machine can start the other
        process's answer late; what is measured is the note itself. */
    std::vector<float> takeRecording() const;
    int getNumRecorded() const noexcept { return recorded.load(); }

private:
    static int processCallback (unsigned int frames, void* self);
    int process (unsigned int frames);

    void* client = nullptr;
    void* midiOut = nullptr;
    void* audioIn = nullptr;
    double sampleRate = 0.0;
    std::vector<float> recording;
    std::atomic<int> recorded { 0 };
    std::atomic<int> noteToPlay { -1 };
    std::atomic<bool> startListening { false };
    std::atomic<float> startLevel { silence };
    std::atomic<int> velocityToPlay { 0 };
    std::atomic<int> holdFrames { 0 };
    std::atomic<bool> playing { false };
    bool sounding = false;
    int framesSinceOnset = 0;
    int playingNote = -1;
    bool noteOffSent = false;
};
