#pragma once

#include "graph/Module.h"

/** Outputs 1 when either input is on. Built on the message thread; process()
    runs on the audio thread. */
class OrModule : public Module
{
public:
    OrModule();

    void paint (juce::Graphics& g) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrModule)
};
