#pragma once

#include "graph/Module.h"

/** Limits how fast a value may change (glide). Built on the message thread;
    process() runs on the audio thread. */
class SlewLimiterModule : public Module
{
public:
    SlewLimiterModule(double sampleRateToUse, int bufferSizeToUse);

    void configurePins() override;
    juce::String getCategory() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlewLimiterModule)
};
