#pragma once

#include "graph/Module.h"

/** Samples its input value on every trigger and holds it. Built on the
    message thread; process() runs on the audio thread. */
class SampleAndHoldModule : public Module
{
public:
    SampleAndHoldModule();

    /** Takes the event over and, doing nothing with it yet, deletes it. */
    void eventReceived (Event* event) override;

    void configurePins() override;
    juce::String getCategory() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleAndHoldModule)
};
