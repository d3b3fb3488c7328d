#pragma once

#include "graph/Module.h"

/** Routes an audio input to one of its outputs at a time, moving on by one
    output on every clock. Message thread, except process() on the audio thread. */
class SequentialSwitchModule : public Module
{
public:
    static constexpr int maxOutputs = 16;

    SequentialSwitchModule (double sampleRateToUse, int bufferSizeToUse);

    /** Takes the event over and, doing nothing with it yet, deletes it. */
    void eventReceived (Event* event) override;

    void configurePins() override;
    juce::String getCategory() override;
    juce::String getDescription() override;

    int numOutputs = 4;
    std::atomic<int> activeOutput { 0 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequentialSwitchModule)
};
