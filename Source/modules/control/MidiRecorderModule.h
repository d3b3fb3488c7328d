#pragma once

#include "graph/Module.h"
#include "modules/control/EventHandOver.h"
#include "project/ValueCallback.h"

#include <atomic>
#include <functional>
#include <memory>

/** Keeps a take of MIDI messages and plays it back as gate events on its
    output at the millisecond offsets at which they were recorded. The
    "Recording" and "Playing" switches of its panel drive it; the face shows
    the state in words.

    The take, the switches, playback and painting belong to the message
    thread. Messages to record may come from any thread (the "MIDI IN" pin,
    the live MIDI input): they are stamped on arrival and handed over through
    a preallocated queue that the message thread empties into the take. */
class MidiRecorderModule : public Module,
                           private juce::Timer
{
public:
    MidiRecorderModule();
    ~MidiRecorderModule() override;

    /** Sets "Recording" off and repaints. */
    void stopRecording();

    /** Records message at its offset from the start of the take while a
        recording runs; otherwise does nothing. Any thread; never waits. */
    void record (const juce::MidiMessage& message);

    /** The event's MIDI message is recorded (see record); frees the event. */
    void eventReceived (Event* event) override;

    void paint (juce::Graphics& g) override;
    void configurePins() override;
    juce::String getCategory() override;

    /** "Tempo" (1...240), "Recording" and "Playing"; no common properties. */
    juce::Array<juce::PropertyComponent*>* getProperties() override;
    void createProperties() override;

    bool isRecording() const noexcept   { return recordingActive.load(); }
    bool isPlaying() const noexcept     { return isTimerRunning(); }

    /** The recorded messages, each at its offset in ms. Message thread. */
    const juce::MidiBuffer& getTake();

    /** The device manager recording and playback need; taken from the
        application at construction. */
    void setDeviceManager (juce::AudioDeviceManager* manager) noexcept   { deviceManager = manager; }

    /** Replaces the millisecond clock that stamps recorded messages and times
        playback (by default the system's high-resolution counter), so a take
        can be played by a clock that only moves when told to. Set it before
        recording or playback starts; it is then read from any thread. */
    void setClock (std::function<double()> milliseconds)   { clock = std::move (milliseconds); }

    juce::Value tempo, recording, playing;

    /** The face's text: "Recording..." (with the count of messages below),
        "Playing..." or "Idle". */
    juce::String getStateText() const;

private:
    void timerCallback() override;
    void recordingSwitched();
    void playingSwitched();
    void takeHandedOver();
    double now() const   { return clock != nullptr ? clock() : juce::Time::getMillisecondCounterHiRes(); }

    static bool isOn (const juce::Value& v) { return v.toString().getIntValue() > 0; }

    struct Drain : juce::Timer
    {
        explicit Drain (MidiRecorderModule& m) : owner (m) {}
        void timerCallback() override { owner.takeHandedOver(); }
        MidiRecorderModule& owner;
    };

    juce::MidiBuffer take;
    double startTime = 0.0;
    int playIndex = 0;
    juce::AudioDeviceManager* deviceManager = nullptr;
    std::function<double()> clock;

    std::atomic<bool> recordingActive { false };
    std::atomic<double> recordingStart { 0.0 };
    EventHandOver arrivals { 1024 };
    Drain drain { *this };

    std::unique_ptr<ValueCallback> tempoListener, recordingListener, playingListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiRecorderModule)
};
