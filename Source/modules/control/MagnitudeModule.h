#pragma once

#include "graph/Module.h"

/** Turns the level of an audio signal into a value. The catalogue assembles
    it on a plain Module (size, name, prefab flags). Built on the message
    thread; process() runs on the audio thread. */
class MagnitudeModule : public Module
{
public:
    MagnitudeModule() = default;

    void paint (juce::Graphics& g) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override;

    float magnitude = 0.0f;  // the last measured peak (audio thread)

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MagnitudeModule)
};
