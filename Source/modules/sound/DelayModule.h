#pragma once

#include "graph/Module.h"
#include "modules/sound/dsp/StereoDelay.h"

#include <memory>

/** Stereo delay: a left and a right input through two delay lines of up to two
    seconds at the module's sample rate, with the two times in milliseconds,
    feedback and wet/dry mix on value pins. Built on the message thread;
    process() runs on the audio thread and is the only place that changes the
    delay. */
class DelayModule : public Module
{
public:
    DelayModule (double sampleRate, int blockSize);
    ~DelayModule() override;

    void paint (juce::Graphics& g) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override;

    const StereoDelay& getDelay() const noexcept { return *delay; }

    enum PinNumber { inLeft, inRight, outLeft, outRight, timeLeftPin, timeRightPin, feedbackPin, mixPin, numPins };

    /** The longest delay a line holds. */
    static constexpr float maxDelayMs = 2000.0f;

private:
    void prepareLines (double rate);

    std::unique_ptr<StereoDelay> delay;
    float lastTimeLeft = 0.5f, lastTimeRight = 0.5f, lastFeedback = 0.5f, lastMix = 0.2f;
    juce::AudioBuffer<float> work;  // channel 0 left, 1 right
    double preparedRate = 44100.0;  // the rate the lines were built for

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayModule)
};
