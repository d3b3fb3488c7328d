/*
 * Delays a signal through a ring buffer whose read and write indices advance together, so
 * setDelayMs() only has to set the distance between them.
 */
#include "modules/sound/dsp/BasicDelayLine.h"

#include <cmath>

BasicDelayLine::BasicDelayLine (int sizeInSamples, float maximumDelay)
    : maximumDelayMs (maximumDelay),
      size (juce::jmax (1, sizeInSamples))
{
    buffer.calloc ((size_t) size);
}

void BasicDelayLine::setDelayMs (float delayMs)
{
    delayTimeMs = delayMs;

    auto samples = (float) ((double) (delayMs * (float) sampleRate) * 0.001);
    if (! std::isfinite (samples))
        samples = 0.0f;

    const float whole = std::floor (samples);
    delayInSamples = whole;
    fraction = samples - whole;

    // Wrap fully (not just once), so negative or over-long times stay inside.
    auto offset = std::fmod ((double) writeIndex - (double) whole, (double) size);
    // fmod keeps the sign of its first operand: write index 100 minus 441 in a buffer of 1000
    // gives -341, which becomes 659.
    if (offset < 0.0)
        offset += size;

    readIndex = juce::jlimit (0, size - 1, (int) offset);
}

float BasicDelayLine::processSample (float x)
{
    if (bypass)
        return x;

    float y0 = buffer[readIndex];
    // The current slot still holds old data, so the input stands in for it.
    if (readIndex == writeIndex && delayInSamples < 1.0f)
        y0 = x;

    const int previous = readIndex <= 0 ? size : readIndex;
    const float y1 = buffer[previous - 1];

    float y = (1.0f - fraction) * y0 + fraction * y1;
    if (delayInSamples == 0.0f)
        y = x;

    // Written after both reads, so the slot's old sample could still be used.
    buffer[writeIndex] = x + (useExternalFeedback ? externalFeedbackSample : y * feedback);

    const float wet = mix * y;
    const auto output = (float) ((double) wet + (1.0 - (double) mix) * (double) x);

    if (++writeIndex >= size)
        writeIndex = 0;
    if (++readIndex >= size)
        readIndex = 0;

    return output;
}
