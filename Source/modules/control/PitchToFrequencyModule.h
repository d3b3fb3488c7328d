#pragma once

#include "graph/Module.h"

/** Turns a MIDI note number into a frequency in Hz. The catalogue assembles
    it on a plain Module (size, name, prefab flags). Built on the message
    thread; process() runs on the audio thread. */
class PitchToFrequencyModule : public Module
{
public:
    PitchToFrequencyModule() = default;

    void paint (juce::Graphics& g) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchToFrequencyModule)
};
