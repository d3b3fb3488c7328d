#pragma once

#include "graph/Module.h"
#include "project/ValueCallback.h"

#include <atomic>
#include <memory>

/** Turns one trigger into a series of five "gate on" events, 250 ms apart,
    each with a random note and velocity 64. A trigger may come from any
    thread: it only stores the series' start in an atomic word, which a
    message-thread timer reads, so the sender never touches the timer. */
class TriggerTimerModule : public Module,
                           private juce::Timer
{
public:
    static constexpr int repeatCount = 5;
    static constexpr int intervalMs = 250;
    static constexpr int pollMs = 5;  // how late a gate may go out

    TriggerTimerModule();
    ~TriggerTimerModule() override;

    /** Starts (or, while still waiting for the first gate, restarts) a series;
        ignored while one runs. Any thread; frees the event. */
    void eventReceived (Event* event) override;
    void paint (juce::Graphics& g) override;
    void configurePins() override;
    juce::String getCategory() override;
    juce::Array<juce::PropertyComponent*>* getProperties() override;
    void createProperties() override;

    /** Gates sent in the running series, 0 while idle or waiting. */
    int getCount() const noexcept;

    /** Sends the gates that are due at nowMs; the timer calls it. Message thread. */
    void advance (juce::uint32 nowMs);

    int channel = 1;  // shown in the panel; the gates do not use it
    juce::Value channelValue;

private:
    void timerCallback() override;

    // The series in one word, so triggers and ticks change it indivisibly:
    // bit 32 armed, bits 0...31 the start time in ms, bits 40... the gates sent.
    std::atomic<juce::uint64> series { 0 };
    std::unique_ptr<ValueCallback> channelListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TriggerTimerModule)
};
