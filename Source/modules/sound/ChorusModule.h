#pragma once

#include "graph/Module.h"
#include "modules/sound/dsp/Sine.h"

#include <memory>
#include <vector>

/** Stereo chorus: two sine LFOs (0.5 and 0.6 Hz) sweep the read positions of two
    short circular buffers (a tenth of a second at the construction rate), each
    fed with its own channel plus the other channel's delayed signal. Depth,
    feedback, base delay and mix on value pins. Built on the message thread;
    process() runs on the audio thread and is the only place that changes it. */
class ChorusModule : public Module
{
public:
    ChorusModule (double sampleRate, int blockSize);
    ~ChorusModule() override;

    void paint (juce::Graphics& g) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override;

    enum PinNumber { inLeft, inRight, outLeft, outRight, depthPin, feedbackPin, delayPin, mixPin, numPins };

    /** One circular buffer; the write counter runs 0 ... length. */
    struct Line
    {
        std::vector<float> samples;
        int writeCounter = 0;

        int length() const noexcept { return (int) samples.size(); }

        /** The sample delaySamples behind the write counter, no interpolation. The
            delay is held within the buffer, so the index never leaves it. */
        float read (float delaySamples) const noexcept;

        void write (float x) noexcept;
    };

    const Line& getLine (int channel) const noexcept { return channel == 0 ? leftLine : rightLine; }

    float depth = 0.5f, baseDelay = 0.005f, feedback = 0.1f, mix = 0.5f;

private:
    std::unique_ptr<Sine> leftLfo, rightLfo;
    Line leftLine, rightLine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChorusModule)
};
