#pragma once

#include "graph/Module.h"

/** Scales a value (a negative scale inverts it) and adds an offset. Built on
    the message thread; process() runs on the audio thread. */
class AttenuverterModule : public Module
{
public:
    AttenuverterModule();

    void process() override;
    juce::String getDescription() override;
    void configurePins() override;
    juce::String getCategory() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AttenuverterModule)
};
