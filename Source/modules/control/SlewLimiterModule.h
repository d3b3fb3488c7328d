#pragma once

#include "graph/Module.h"

/** Limits how fast a value may change (glide). Built on the message thread;
    process() runs on the audio thread. */
class SlewLimiterModule : public Module
{
public:
    SlewLimiterModule(double sampleRateToUse, int bufferSizeToUse);

    void process() override;
    juce::String getDescription() override;
    void configurePins() override;
    juce::String getCategory() override;

    float current = 0.0f;  // the output: the limiter's state (audio thread)

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlewLimiterModule)
};
