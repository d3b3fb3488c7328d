#pragma once

#include "graph/Module.h"

#include <memory>

/** Three-band equaliser: a low shelf, a peaking band and a high shelf in series
    (the Audio EQ Cookbook's Q forms, gains as linear factors), each with
    frequency, Q and gain on value pins. Built on the message thread; process()
    runs on the audio thread. */
class ThreeBandEQModule : public Module
{
public:
    ThreeBandEQModule (double sampleRate, int blockSize);
    ~ThreeBandEQModule() override;

    void paintKeptDrawing (juce::Graphics& g) override;
    juce::uint64 describeKeptDrawing() const override { return 1; }  // drawn from the size alone
    void process() override;
    void configurePins() override;
    juce::String getCategory() override;
    juce::String getDescription() override;

    enum PinNumber { inPin, outPin, lfPin, lqPin, lgPin, mfPin, mqPin, mgPin, hfPin, hqPin, hgPin, numPins };
    enum class Shape { lowShelf, peaking, highShelf };

    /** One biquad of the cascade; the lock guards coefficients and state. */
    struct Band
    {
        juce::SpinLock lock;
        float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float z1 = 0.0f, z2 = 0.0f;
        bool ready = false;

        Shape shape = Shape::peaking;
        float frequency = 1000.0f, q = 0.7f, gain = 1.0f;
        bool dirty = true;

        void design (double sampleRate);
        void filter (float* samples, int count);
    };

    const Band& getBand (int number) const noexcept { return *bands[(size_t) number]; }

private:
    std::unique_ptr<Band> bands[3];  // low, mid, high
    juce::AudioBuffer<float> workA, workB;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThreeBandEQModule)
};
