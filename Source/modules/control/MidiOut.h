#pragma once

#include "graph/Module.h"
#include "project/ValueCallback.h"

#include <array>
#include <atomic>

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

/** Sends the events arriving at its inputs to a MIDI output device on its
    channel, the message chosen by the event's type. eventReceived runs on the
    sender's thread (audio, clock timer or message thread); choosing the device
    and the channel happens on the message thread. */
class MidiOut : public Module,
                private juce::Timer
{
public:
    MidiOut();
    ~MidiOut() override;

    /** Turns the event into MIDI by its type and sends it; takes ownership.
        0 gate: note-on (velocity min(value, 127)) or, for a value of 0 or
        less, note-off; 1 note: note-on at velocity 100 and its note-off
        100 ms later; 2 controller; 3 pitch bend; 4 clock, 5 start, 6 stop;
        any other type is logged and sends nothing. */
    void eventReceived (Event* event) override;

    /** Ignores k below 0 or beyond the choices ("None" first, then the
        devices listed at construction); stores k, closes the open device and,
        for k > 0, opens the (k - 1)-th output of the current device list,
        logging the result. */
    void setSelectedMidiOutput (int k);

    /** Ignores c outside 1...16; stores c and its property value and logs it. */
    void setMidiChannel (int c);

    int getSelectedMidiOutput() const noexcept { return selectedIndex; }
    int getMidiChannel() const noexcept        { return channel; }
    const juce::StringArray& getDeviceNames() const noexcept { return deviceNames; }

    /** Sends one message now to the open device and logs it; without a device
        nothing happens. Any thread. */
    virtual void sendMidiMessage (const juce::MidiMessage& message);

    /** Sends every pending note-off now, due or not (before a device closes). */
    void flushPendingNoteOffs();
    int getNumPendingNoteOffs() const noexcept;
    bool isLampLit() const noexcept { return activity; }

    void paint (juce::Graphics& g) override;
    void configurePins() override;
    juce::String getCategory() override;
    /** "MIDI Device" (the choices listed at construction) and "MIDI Channel"
        (1 to 16); the common module rows are not offered. */
    juce::Array<juce::PropertyComponent*>* getProperties() override;

    juce::Value deviceValue, channelValue;

    static constexpr int noteOffDelayMs = 100;
    static constexpr int lampMs = 50;
    static constexpr int maxPendingNoteOffs = 256;

private:
    /** A note-off waiting for its time; state 0 free, 1 being written, 2 ready. */
    struct PendingNoteOff
    {
        std::atomic<int> state { 0 };
        std::atomic<juce::uint32> message { 0 };  // three bytes packed
        std::atomic<double> due { 0.0 };
    };

    int statusWithChannel (int status) const noexcept;
    /** Any thread, without allocating: false when the queue is full. */
    bool schedule (const juce::MidiMessage& noteOff, double due) noexcept;
    /** Message thread: sends what is due (everything with force), lights the lamp off. */
    void servePending (bool force);
    void timerCallback() override;

    juce::StringArray deviceNames;
    int selectedIndex = 0;
    std::atomic<int> channel { 1 };

    // The open device is replaced on the message thread while senders may be
    // using it: they only try the lock and drop the message when it is busy.
    std::unique_ptr<juce::MidiOutput> midiOutput;
    juce::SpinLock outputLock;

    std::array<PendingNoteOff, maxPendingNoteOffs> pending;
    std::atomic<double> lampOffTime { 0.0 };
    std::atomic<bool> activity { false };
    bool lampShown = false;  // message thread
    std::unique_ptr<ValueCallback> deviceEdited, channelEdited;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiOut)
};
