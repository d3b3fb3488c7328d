#pragma once

#include "graph/Module.h"

/** Outputs the reciprocal of its input value. Built on the message thread;
    process() runs on the audio thread. */
class InverterModule : public Module
{
public:
    InverterModule();

    void paint (juce::Graphics& g) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InverterModule)
};
