#pragma once

#include "graph/Module.h"

/** Toggles its output on every trigger. Built on the message thread;
    process() runs on the audio thread. */
class TFlipFlopModule : public Module
{
public:
    TFlipFlopModule();

    /** Takes the event over and, doing nothing with it yet, deletes it. */
    void eventReceived (Event* event) override;

    void configurePins() override;
    juce::String getCategory() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TFlipFlopModule)
};
