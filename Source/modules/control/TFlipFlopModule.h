#pragma once

#include "graph/Module.h"

/** Toggles its output on every trigger. Built on the message thread;
    process() runs on the audio thread. */
class TFlipFlopModule : public Module
{
public:
    TFlipFlopModule();

    /** Handles a trigger and frees the event; runs on the sender's thread. */
    void eventReceived (Event* event) override;

    void process() override;
    juce::String getDescription() override;
    void configurePins() override;
    juce::String getCategory() override;

    std::atomic<bool> q { false };
    float lastToggleValue = 0.0f;  // Tv as read in the previous block (audio thread)
    float lastResetValue = 0.0f;   // Rv likewise

private:
    void toggle() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TFlipFlopModule)
};
