#pragma once

#include "graph/Module.h"

/** Passes on every N-th clock or gate event. Built on the message thread;
    process() runs on the audio thread. */
class ClockDividerModule : public Module
{
public:
    ClockDividerModule();

    /** Handles a trigger and frees the event; runs on the sender's thread. */
    void eventReceived (Event* event) override;

    /** Does nothing: the divider works on events alone. */
    void process() override;
    juce::String getDescription() override;
    void configurePins() override;
    juce::String getCategory() override;

    std::atomic<int> count { 0 };  // accepted events since the last one passed

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClockDividerModule)
};
