#pragma once

#include "graph/Module.h"

/** Multiplies two values once per block. The catalogue assembles it on a
    plain Module (size, name, prefab flags). Built on the message thread;
    process() runs on the audio thread. */
class MultiplyModule : public Module
{
public:
    MultiplyModule() = default;

    void paint (juce::Graphics& g) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiplyModule)
};
