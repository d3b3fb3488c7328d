#pragma once

#include "graph/Module.h"

/** Snaps a pitch value to the nearest note of a scale. Built on the message
    thread; process() runs on the audio thread. */
class QuantizerModule : public Module
{
public:
    QuantizerModule();

    void configurePins() override;
    juce::String getCategory() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuantizerModule)
};
