#pragma once

#include "graph/Module.h"
#include "modules/sound/SVFilterCore.h"

/** Mono state-variable filter with low-pass, high-pass, band-pass and notch
    outputs computed in parallel; cutoff F, resonance Q and a multiplicative
    cutoff modulator Mod on value pins. Built by the catalogue on the message
    thread; process() runs on the audio thread. */
class SVFilterModule : public Module
{
public:
    SVFilterModule (double sampleRate, int blockSize);
    ~SVFilterModule() override;

    void paint (juce::Graphics& g) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override;
    juce::String getDescription() override;

    float getCutoff() const noexcept { return parameters.cutoff; }
    float getResonance() const noexcept { return parameters.resonance; }
    float getModulation() const noexcept { return parameters.modulation; }

    enum PinNumber { fPin, qPin, modPin, inPin, lpOut, hpOut, bpOut, notchOut, numPins };

private:
    void updateCoefficients() noexcept;

    SVFilterCore::Parameters parameters;
    SVFilterCore::Coefficients coefficients;
    double k = 1.0;
    SVFilterCore::State state;
    double designedRate = 0.0;  // the rate the coefficients were computed for

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SVFilterModule)
};
