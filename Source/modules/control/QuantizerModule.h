#pragma once

#include "graph/Module.h"

/** Snaps a pitch value to the nearest note of a scale. Built on the message
    thread; process() runs on the audio thread. */
class QuantizerModule : public Module
{
public:
    QuantizerModule();

    void process() override;
    juce::String getDescription() override;

    /** The note of scale (0...9, clamped) in the key of root (reduced modulo 12)
        nearest to pitch, which is first rounded halves away from zero. */
    static float quantize (float pitch, float scale, float root) noexcept;

    void configurePins() override;
    juce::String getCategory() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuantizerModule)
};
