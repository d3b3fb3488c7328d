#pragma once

#include "graph/Module.h"

/** Passes on every N-th clock or gate event. Built on the message thread;
    process() runs on the audio thread. */
class ClockDividerModule : public Module
{
public:
    ClockDividerModule();

    /** Takes the event over and, doing nothing with it yet, deletes it. */
    void eventReceived (Event* event) override;

    void configurePins() override;
    juce::String getCategory() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClockDividerModule)
};
