#pragma once

#include "graph/Module.h"

#include <atomic>

/** Shows the value arriving at its value input as "Value :" and the number.
    process() on the audio thread and eventReceived() on the sender's thread
    store atomics; a 100 ms message-thread timer repaints. */
class DisplayValueModule : public Module,
                           private juce::Timer
{
public:
    DisplayValueModule();
    ~DisplayValueModule() override;

    /** Keeps the event's value and note (nothing shown changes); frees the event. */
    void eventReceived (Event* event) override;
    void process() override;
    void paint (juce::Graphics& g) override;
    void configurePins() override;
    juce::String getCategory() override;

    /** The text painted: "Value :" and the value. */
    juce::String getShownText() const;

    std::atomic<float> displayedValue { 0.0f };
    std::atomic<float> lastEventValue { 0.0f };
    std::atomic<int> lastEventNote { 0 };

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayValueModule)
};
