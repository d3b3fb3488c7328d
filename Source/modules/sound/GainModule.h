#pragma once

#include "graph/Module.h"

/** Multiplies an audio input by a value input (1 when the Gain pin is not
    cabled). Built on the message thread; process() runs on the audio thread. */
class GainModule : public Module
{
public:
    GainModule (float sampleRate, int blockSize);
    ~GainModule() override;

    void paintKeptDrawing (juce::Graphics& g) override;
    juce::uint64 describeKeptDrawing() const override { return 1; }  // drawn from the size alone
    void process() override;
    void configurePins() override;
    juce::String getCategory() override;
    juce::String getDescription() override;

private:
    Pin* audioIn = nullptr;   // pins owned by the module's pin list
    Pin* gainIn = nullptr;
    Pin* audioOut = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainModule)
};
