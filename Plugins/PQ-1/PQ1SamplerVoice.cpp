#include "PQ1SamplerVoice.h"

#include <cmath>

namespace PQ1
{
    namespace
    {
        float sampleAt (const float* data, int length, int index) noexcept
        {
            return index >= 0 && index < length ? data[index] : 0.0f;
        }

        float catmullRom (const float* data, int length, int index, float t) noexcept
        {
            const auto ym1 = sampleAt (data, length, index - 1), y0 = sampleAt (data, length, index);
            const auto y1 = sampleAt (data, length, index + 1), y2 = sampleAt (data, length, index + 2);
            const auto c1 = 0.5f * (y1 - ym1);
            const auto c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
            const auto c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
            return ((c3 * t + c2) * t + c1) * t + y0;
        }
    }

    void SamplerVoice::start (const Pad& pad, int index, int effectiveChokeGroup, float velocity) noexcept
    {
        // The generation first: a sample swapped in between is then judged
        // stale at the next block, never an old sample judged current.
        sampleGeneration = pad.generation.load (std::memory_order_seq_cst);
        sample = pad.playable.load (std::memory_order_seq_cst);
        if (sample == nullptr || sample->sample.getNumSamples() < 1)
        {
            silence();
            return;
        }

        padIndex = index;
        chokeGroup = effectiveChokeGroup;
        reverse = pad.reverse.load (std::memory_order_relaxed);

        const auto clampedVelocity = juce::jlimit (0.05f, 1.0f, velocity);
        const auto gainDb = pad.gainDb.load (std::memory_order_relaxed);
        const auto gain = gainDb > -90.0f ? std::pow (10.0f, gainDb / 20.0f) : 0.0f;
        amplitude = gain * (0.35f + 0.65f * clampedVelocity);

        const auto theta = (juce::jlimit (-1.0f, 1.0f, pad.pan.load (std::memory_order_relaxed)) + 1.0f)
                         * juce::MathConstants<float>::pi / 4.0f;
        gainLeft = std::cos (theta);
        gainRight = std::sin (theta);

        const auto semitones = pad.pitchSemis.load (std::memory_order_relaxed) + pad.fineCents.load (std::memory_order_relaxed) / 100.0f;
        increment = std::pow (2.0, (double) semitones / 12.0) * sample->sampleRate / outputRate;

        const auto length = juce::jmax (1, sample->sample.getNumSamples());
        position = reverse ? (double) (length - 1)
                           : (double) length * (double) juce::jlimit (0.0f, 0.999f, pad.startPos.load (std::memory_order_relaxed));

        attackSamples = juce::jmax ((double) pad.attackMs.load (std::memory_order_relaxed) * 0.001 * outputRate, 1.0);
        releaseSamples = juce::jmax ((double) pad.releaseMs.load (std::memory_order_relaxed) * 0.001 * outputRate, 1.0);
        state = attack;
        envelope = 0.0f;
        active = true;
    }

    void SamplerVoice::beginRelease (double lengthInSamples) noexcept
    {
        if (! active)
            return;
        if (lengthInSamples > 0.0)
            releaseSamples = lengthInSamples;
        state = release;
    }

    void SamplerVoice::silence() noexcept
    {
        active = false;
        state = idle;
        envelope = 0.0f;
        position = 0.0;
        increment = 1.0;
        sample = nullptr;
        padIndex = -1;
    }

    void SamplerVoice::renderAdd (float* left, float* right, int numSamples) noexcept
    {
        if (! active || sample == nullptr)
            return;

        const auto length = sample->sample.getNumSamples();
        const auto* dataLeft = sample->sample.getReadPointer (0);
        const auto* dataRight = sample->sample.getReadPointer (sample->sample.getNumChannels() > 1 ? 1 : 0);
        const auto attackStep = 1.0f / (float) attackSamples;

        for (int i = 0; i < numSamples; ++i)
        {
            if (state == attack)
            {
                envelope += attackStep;
                if (envelope >= 1.0f)
                {
                    envelope = 1.0f;
                    state = sustain;
                }
            }
            else if (state == release)
            {
                envelope -= 1.0f / (float) releaseSamples;
                if (envelope <= 0.0f)
                {
                    silence();
                    return;
                }
            }

            if (! reverse)
            {
                if (position >= (double) length - 2.0 && state != release)
                    state = release;
                if (position >= (double) length - 1.0)
                {
                    silence();
                    return;
                }
            }
            else
            {
                if (position <= 1.0 && state != release)
                    state = release;
                if (position <= 0.0)
                {
                    silence();
                    return;
                }
            }

            const auto whole = (int) position;
            const auto fraction = (float) (position - whole);
            const auto weight = amplitude * envelope * envelope;
            left[i] += catmullRom (dataLeft, length, whole, fraction) * weight * gainLeft;
            right[i] += catmullRom (dataRight, length, whole, fraction) * weight * gainRight;

            position += reverse ? -increment : increment;
        }
    }
}
