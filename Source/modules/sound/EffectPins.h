#pragma once

#include "modules/sound/SoundPins.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

/** Pin reading and writing of the filter and effect modules beyond SoundPins.
    Audio thread; no locks, no allocation. */
namespace EffectPins
{
    /** The source at the far end of input's first cable, else null. */
    inline Pin* firstSource (const Pin* input) noexcept
    {
        return input != nullptr && ! input->connections.empty() ? input->connections[0] : nullptr;
    }

    /** Channel 0 of a source pin's buffer, or null when it has none. */
    inline const float* audioOf (const Pin* source) noexcept
    {
        return source != nullptr && source->buffer != nullptr ? source->buffer->getReadPointer (0) : nullptr;
    }

    /** As SoundPins::readValue, but also refuses a value that is not finite: a NaN
        or an infinity stored as a gain or a time would poison delay buffers for good. */
    inline bool readFinite (const Pin* input, float& result) noexcept
    {
        float v = 0.0f;
        if (! SoundPins::readValue (input, v) || ! std::isfinite (v))
            return false;

        result = v;
        return true;
    }

    /** Writes zeros into channel 0 of output (the buffer is not marked silent). */
    inline void writeZeros (Pin* output, int blockSize) noexcept
    {
        if (const int n = SoundPins::framesFor (output, blockSize); n > 0)
            juce::FloatVectorOperations::clear (output->buffer->getWritePointer (0), n);
    }

    /** Copies samples into channel 0 of output (marking it not silent). */
    inline void writeSamples (Pin* output, const float* samples, int blockSize) noexcept
    {
        if (const int n = SoundPins::framesFor (output, blockSize); n > 0)
            juce::FloatVectorOperations::copy (output->buffer->getWritePointer (0), samples, n);
    }

    /** One block of a stereo effect: when both inputs have exactly one cable their
        sources are copied into work (left channel 0, right 1) and effect runs on
        it; otherwise work is silenced and the effect does not run. work is then
        written to the two outputs. */
    template <typename Effect>
    void runStereo (const std::vector<Pin*>& pins, int inLeft, int inRight, int outLeft, int outRight,
                    juce::AudioBuffer<float>& work, int blockSize, Effect&& effect)
    {
        const int n = juce::jmin (SoundPins::framesFor (pins[(size_t) outLeft], blockSize), work.getNumSamples());
        const float* left = audioOf (SoundPins::singleSource (pins[(size_t) inLeft]));
        const float* right = audioOf (SoundPins::singleSource (pins[(size_t) inRight]));

        if (left != nullptr && right != nullptr)
        {
            work.copyFrom (0, 0, left, n);
            work.copyFrom (1, 0, right, n);
            effect (work.getWritePointer (0), work.getWritePointer (1), n);
        }
        else
        {
            work.clear (0, n);
        }

        writeSamples (pins[(size_t) outLeft], work.getReadPointer (0), n);
        writeSamples (pins[(size_t) outRight], work.getReadPointer (1), n);
    }
}
