#pragma once

#include "graph/Module.h"

/** Counts gate events and shows the count as a number and as bits. Built on
    the message thread; process() runs on the audio thread. */
class BinaryCounterModule : public Module
{
public:
    BinaryCounterModule();

    /** Takes the event over and, doing nothing with it yet, deletes it. */
    void eventReceived (Event* event) override;

    void configurePins() override;
    juce::String getCategory() override;

    int numBits = 4;  // bit outputs, 1...16

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BinaryCounterModule)
};
