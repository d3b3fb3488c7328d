#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

/** One channel of delay, read with linear interpolation: the same samples and
    the same sums as juce::dsp::DelayLine<float, Linear> (a write and a read
    position that both step back one slot a sample, a delay clamped to the
    maximum), on a ring whose size is a power of two, so a position wraps
    with a mask where JUCE's line divides, twice a sample.

    setMaximumDelayInSamples allocates (prepare time); reset, pushSample and
    popSample belong to the audio thread. */
class DelayRing
{
public:
    void setMaximumDelayInSamples (int maximumDelayInSamples)
    {
        maximumDelay = juce::jmax (3, maximumDelayInSamples);
        // Two slots past the longest delay, so its second tap never reaches
        // the slot the next write fills.
        buffer.assign ((size_t) juce::nextPowerOfTwo (maximumDelay + 2), 0.0f);
        mask = (int) buffer.size() - 1;
        reset();
    }

    int getMaximumDelayInSamples() const noexcept { return maximumDelay; }

    void reset() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        writePosition = readPosition = 0;
    }

    void pushSample (float sample) noexcept
    {
        buffer[(size_t) writePosition] = sample;
        writePosition = (writePosition - 1) & mask;
    }

    /** The sample delayInSamples behind (clamped to 0 ... the maximum), then one step on. */
    float popSample (float delayInSamples) noexcept
    {
        const auto delay = juce::jlimit (0.0f, (float) maximumDelay, delayInSamples);
        const auto whole = (int) std::floor (delay);
        const auto fraction = delay - (float) whole;
        const auto value1 = buffer[(size_t) ((readPosition + whole) & mask)];
        const auto value2 = buffer[(size_t) ((readPosition + whole + 1) & mask)];
        readPosition = (readPosition - 1) & mask;
        return value1 + fraction * (value2 - value1);
    }

private:
    std::vector<float> buffer = std::vector<float> (4, 0.0f);
    int mask = 3;
    int maximumDelay = 3;
    int writePosition = 0, readPosition = 0;
};
