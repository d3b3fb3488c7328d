#pragma once

#include "graph/Module.h"

/** Mono wave shaper: drive, one of eight shaping curves (any other type passes
    the input through) and a wet/dry mix. Built on the message thread; process()
    runs on the audio thread and is the only place that changes it. */
class DistortionModule : public Module
{
public:
    DistortionModule (double sampleRate, int blockSize);
    ~DistortionModule() override;

    void paint (juce::Graphics& g) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override;

    /** The shaper state. foldThreshold is the T of curve 6, which no input sets:
        at 1 the folded wave stays within -1 ... 1 like the other curves. */
    struct Shaper
    {
        int type = 2;
        float drive = 1.0f;
        float mix = 1.0f;
        float clipLevel = 2.0f / 3.0f;
        float foldThreshold = 1.0f;

        /** The shaped (wet) sample for input x. */
        float shape (float x) const noexcept;
    };

    const Shaper& getShaper() const noexcept { return shaper; }

    enum PinNumber { inPin, outPin, drivePin, mixPin, typePin, numPins };

private:
    Shaper shaper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DistortionModule)
};
