#pragma once

#include "graph/Module.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <memory>

/** Records a stereo take from its "L" and "R" inputs into memory, passes the
    input on to its outputs while recording or idle, and plays the take back.
    A gate-on or start event on "Tr" toggles recording.

    The transport state (idle, recording, playing, save), the input gain and the
    monitor switch are what the recorder's editor panel sets; here they are held
    by the module so that it works (and is tested) without a window.

    process() runs on the audio thread and never allocates, locks or touches a
    file; the transport, the timer and saving run on the message thread, and a
    take is written to disk on a background thread. */
class AudioRecorderModule : public Module,
                            public juce::Timer
{
public:
    enum TransportState
    {
        idle = 0,
        recording = 1,
        playing = 2,
        save = 3
    };

    /** Frames per channel of the take buffer: about 6 minutes 20 seconds at 44.1 kHz. */
    static constexpr int defaultTakeCapacity = 1 << 24;

    AudioRecorderModule (double sampleRate, int bufferSize, juce::AudioFormatManager* formatManager,
                         int takeCapacityFrames = defaultTakeCapacity);
    ~AudioRecorderModule() override;

    void paint (juce::Graphics& g) override;

    /** A gate-on (value above 0) or start event toggles recording; takes the event. */
    void eventReceived (Event* event) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override;
    void setSampleRate (float rate) override;
    void setBuffersize (int size) override;
    void timerCallback() override;

    /** What the panel's transport does (message thread): entering recording
        starts a new take from frame 0, leaving it ends the take; playing starts
        the take from its start. */
    void setTransportState (TransportState newState);
    TransportState getTransportState() const noexcept { return (TransportState) transportState.load(); }

    /** Switches recording on or off, as the record button does (message thread). */
    void toggleRecording();

    void setGain (float newGain) noexcept { gain.store (newGain); }
    void setMonitoring (bool shouldMonitor);
    void setLooping (bool shouldLoop) noexcept { looping.store (shouldLoop); }

    int getTakeLength() const noexcept { return takeLength.load(); }
    bool isRecording() const noexcept { return recordingFlag.load(); }
    bool isPlaying() const noexcept { return playingFlag.load(); }
    float getLeftLevel() const noexcept { return leftLevel.load(); }
    float getRightLevel() const noexcept { return rightLevel.load(); }
    int getPlayCounter() const noexcept { return playCounter.load(); }

    /** The take buffer: valid on the message thread while not recording. */
    const juce::AudioBuffer<float>& getTakeBuffer() const noexcept { return takeBuffer; }

    /** "m:ss" of a number of seconds, as the recording time display shows it. */
    static juce::String formatTime (int seconds);

    /** Shows the take's time ("0:00" when made) and counts it on. */
    void updateRecordingTime();
    juce::String getTimeText() const { return timeText; }

    /** Writes frames 0 .. length of take as a 2-channel 16-bit WAV file through
        a temporary file and a rename. An existing file is never replaced: the
        take then goes to the next free sibling name ("name(2).wav" ...), which
        is returned in written. Fails (with a message) when nothing was written.
        Any thread but the audio thread. */
    static juce::Result writeTake (const juce::AudioBuffer<float>& take, int length, double sampleRate,
                                   const juce::File& target, juce::File& written);

    /** Copies the current take and writes it on a background thread; onDone is
        then called on the message thread with the result and the file written.
        Refused (onDone is called at once with a failure) while recording.
        Message thread. */
    void saveTake (const juce::File& target, std::function<void (juce::Result, juce::File)> onDone);

    juce::AudioFormatManager* formatManager = nullptr;  // not owned

private:
    struct ToggleRequest;

    void startTake();
    void recordBlock (const float* inL, const float* inR, float* outL, float* outR, int n, float g);
    void playBlock (float* outL, float* outR, int n);

    Pin* inputs[2] {};   // pins owned by the pin list
    Pin* outputs[2] {};
    Pin* triggerIn = nullptr;

    juce::AudioBuffer<float> takeBuffer;  // allocated once; recording never allocates
    std::atomic<int> transportState { idle };
    std::atomic<float> gain { 1.0f };
    std::atomic<bool> monitoring { false };
    std::atomic<bool> recordingFlag { false };
    std::atomic<float> leftLevel { 0.0f }, rightLevel { 0.0f };
    std::atomic<int> writePosition { 0 };
    std::atomic<int> takeLength { 0 };
    std::atomic<int> playCounter { 0 };

    // Playback of the take: position, loop range and switches.
    std::atomic<int> playPosition { 0 };
    std::atomic<int> playLength { 0 };
    std::atomic<int> loopStart { 0 }, loopEnd { 0 };
    std::atomic<bool> looping { false };
    std::atomic<bool> playingFlag { false };

    int tickCount = 0;
    int seconds = 0;
    juce::String timeText { "0:00" };

    std::unique_ptr<ToggleRequest> toggleRequest;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioRecorderModule)
};
