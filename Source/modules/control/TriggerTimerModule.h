#pragma once

#include "graph/Module.h"

/** Holds a gate open for a set time after each trigger. Built on the message
    thread; process() runs on the audio thread. */
class TriggerTimerModule : public Module
{
public:
    TriggerTimerModule();

    /** Takes the event over and, doing nothing with it yet, deletes it. */
    void eventReceived (Event* event) override;

    void configurePins() override;
    juce::String getCategory() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TriggerTimerModule)
};
