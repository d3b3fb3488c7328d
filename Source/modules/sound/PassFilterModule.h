#pragma once

#include "graph/Module.h"
#include "modules/sound/dsp/BiquadFilter.h"

#include <memory>

/** What the high- and low-pass filter modules share: a biquad block between an
    audio input and an output, with cutoff F, resonance R and cutoff modulation
    Mod on value pins. The block filters its source pin's channel 0 in place, so
    modules processed later in the block read the filtered samples there.
    Built on the message thread; process() runs on the audio thread. */
class PassFilterModule : public Module
{
public:
    ~PassFilterModule() override;

    void paint (juce::Graphics& g) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override;

    float getCutoff() const noexcept { return cutoff; }
    float getResonance() const noexcept { return resonance; }
    float getModulation() const noexcept { return modulation; }
    const BiquadFilter& getFilter() const noexcept { return *filter; }

    enum PinNumber { fPin, rPin, inPin, outPin, modPin, numPins };

protected:
    PassFilterModule (std::unique_ptr<BiquadFilter> filterToUse, double sampleRate, int blockSize,
                      const juce::String& name, juce::Image icon);

    /** The pin whose audio is filtered, or null when In does not count as cabled. */
    virtual Pin* audioSource() const noexcept = 0;

    /** Stores a value read from F when it changed; true when it did. */
    virtual bool takeCutoff (float incoming) noexcept = 0;

    /** Stores a value read from Mod when it changed and returns the cutoff
        argument it asks for; a negative result means no change. */
    virtual float takeModulation (float incoming) noexcept = 0;

    /** Hands a cutoff argument, R and the module's rate to the filter. */
    void applyCutoff (float cutoffArgument) noexcept;

    float cutoff = 10000.0f;
    float resonance = 1.0f;
    float modulation = 1.0f;

private:
    std::unique_ptr<BiquadFilter> filter;
    juce::Image icon;
    float lastCutoffArgument = 10000.0f;  // what the filter was last given
    double designedRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PassFilterModule)
};
