#pragma once

#include "graph/Module.h"

#include <atomic>

/** The clock source of a patch: with "Internal" on it sends clock events at
    24 per quarter note on its own high-resolution timer thread; with it off
    the live MIDI input sends the ticks for it. Start and stop events come from
    the live input and the transport.

    Threads: the property handlers run on the message thread; the timer
    thread reads tempo, interval, schedule and running as atomics and walks
    the event output's links only while it holds the engine lock, which it
    only tries (a busy lock leaves the ticks due for the next callback). */
class MidiClock : public Module,
                  private juce::HighResolutionTimer
{
public:
    MidiClock();
    ~MidiClock() override;

    /** Stores the tempo; values of 0 or below, and not-a-number, become 1 BPM.
        A running clock takes the new spacing after its next event. */
    void setTempo (float bpm);
    float getTempo() const noexcept { return tempo.load(); }

    /** Starts (restarting a running clock) or stops the internal clock. */
    void setInternal (bool shouldRun);
    bool isInternal() const noexcept { return internalClock.load(); }
    bool isRunning() const noexcept { return running.load(); }

    /** Milliseconds between two clock events at a tempo (24 per beat). */
    static double intervalFor (float bpm) noexcept;

    /** Sends every clock event due at time now (milliseconds of the
        high-resolution counter) and returns how many went out; nothing when
        the engine lock is busy. Timer thread (tests call it directly). */
    int sendDueTicks (double now);

    /** A copy of an event of this type ("clock", 4 tick / 5 start / 6 stop)
        into every pin linked to "E". Caller's thread; the caller keeps the
        graph stable. */
    void sendToOutputs (int eventType);

    /** Takes the event over and deletes it. */
    void eventReceived (Event* event) override;

    void paint (juce::Graphics& g) override;
    void configurePins() override;
    juce::String getCategory() override;
    /** "channel" (1 to 16), "Tempo" (1 to 240 BPM in steps of 0.1) and the
        "Internal" switch; the common module rows are not offered. */
    juce::Array<juce::PropertyComponent*>* getProperties() override;

    juce::Value channelValue, internalValue, tempoValue;

private:
    class PropertyListener;

    void hiResTimerCallback() override;

    std::atomic<float> tempo { 120.0f };
    std::atomic<bool> internalClock { false };
    std::atomic<bool> running { false };
    std::atomic<double> tickInterval { 0.0 };
    std::atomic<double> nextTickTime { 0.0 };
    int channel = 1;

    std::unique_ptr<PropertyListener> listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiClock)
};
