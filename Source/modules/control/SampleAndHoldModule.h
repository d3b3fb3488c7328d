#pragma once

#include "graph/Module.h"

/** Samples its input value on every trigger and holds it. Built on the
    message thread; process() runs on the audio thread. */
class SampleAndHoldModule : public Module
{
public:
    SampleAndHoldModule();

    /** Handles a trigger and frees the event; runs on the sender's thread. */
    void eventReceived (Event* event) override;

    void process() override;
    juce::String getDescription() override;
    void configurePins() override;
    juce::String getCategory() override;

    std::atomic<float> heldValue { 0.0f };  // written by the trigger's thread

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleAndHoldModule)
};
