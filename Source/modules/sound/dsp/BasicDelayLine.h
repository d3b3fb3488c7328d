#pragma once

#include <juce_core/juce_core.h>

/** A fractional delay line with feedback and a wet/dry mix. The read index always
    stays inside the buffer, whatever time is set. One owner on the audio thread;
    the plain fields (feedback, mix, flags) are written by that owner. */
class BasicDelayLine
{
public:
    /** sizeInSamples frames of zeroed buffer; maximumDelayMs is recorded only. */
    BasicDelayLine (int sizeInSamples, float maximumDelayMs);

    /** Moves the read index delayMs behind the write index, converting at the
        line's sample rate (44100 unless an owner sets another). Times beyond the
        buffer wrap around it. */
    void setDelayMs (float delayMs);

    /** One step: returns the mixed output for input x. */
    float processSample (float x);

    int getSize() const noexcept { return size; }
    int getReadIndex() const noexcept { return readIndex; }
    int getWriteIndex() const noexcept { return writeIndex; }
    float getDelayInSamples() const noexcept { return delayInSamples; }
    float getFraction() const noexcept { return fraction; }

    float feedback = 0.5f;
    float mix = 0.5f;
    float externalFeedbackSample = 0.0f;
    bool useExternalFeedback = false;
    bool bypass = false;
    float delayTimeMs = 0.0f;
    float maximumDelayMs;
    double sampleRate = 44100.0;

private:
    int writeIndex = 0;
    int readIndex = 0;
    int size;
    float delayInSamples = 0.0f;
    float fraction = 0.0f;
    juce::HeapBlock<float> buffer;

    JUCE_DECLARE_NON_COPYABLE (BasicDelayLine)
};
