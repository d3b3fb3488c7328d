#pragma once

#include "graph/Module.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

/** Stereo reverb: a left and a right input through a juce::Reverb tuned for the
    module's sample rate, with damping, wet and dry level, room size and freeze
    on value pins. Built on the message thread; process() runs on the audio
    thread and is the only place that changes the reverb. */
class ReverbModule : public Module
{
public:
    ReverbModule (double sampleRate, int blockSize);
    ~ReverbModule() override;

    void paint (juce::Graphics& g) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override;

    /** The parameters as the inputs set them (damping as given, unclamped). */
    const juce::Reverb::Parameters& getParameters() const noexcept { return parameters; }

    /** How many times the reverb's parameters were set since construction. */
    int getParameterUpdateCount() const noexcept { return parameterUpdates; }

    enum PinNumber { inLeft, inRight, outLeft, outRight, dampingPin, wetPin, dryPin, sizePin, freezePin, numPins };

    /** The damping handed to the reverb: within this range its comb filters stay
        stable (outside it they ring up without bound). */
    static constexpr float maxStableDamping = 2.45f;

private:
    void applyParameters();

    std::unique_ptr<juce::Reverb> reverb;
    juce::Reverb::Parameters parameters;
    juce::AudioBuffer<float> work;  // channel 0 left, 1 right
    double preparedRate = 0.0;
    int parameterUpdates = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbModule)
};
