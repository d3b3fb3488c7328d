/*
 * Plays one pad's sample into a stereo pair. start copies the pad's settings into plain fields,
 * then renderAdd steps position and envelope and adds the interpolated, weighted result to the
 * output. The envelope runs through attack, sustain and release and ends in silence, which clears
 * the voice. While a forward voice is in sustain, renderAdd hands over to renderHeldStretch, which
 * works in pieces of up to 64 samples and returns the index where the per-sample loop goes on.
 * outputRate must be set before start, because the increment and both envelope lengths are derived
 * from it.
 */
#include "PQ1SamplerVoice.h"

#include <array>
#include <cmath>
#include <cstring>

namespace PQ1
{
    namespace
    {
        float sampleAt (const float* data, int length, int index) noexcept
        {
            return index >= 0 && index < length ? data[index] : 0.0f;
        }

        // The curve passes through y0 at t = 0 and y1 at t = 1; ym1 and y2 only shape the slopes.
        // Taps 0, 0, 1, 1 at t = 0.5 give c1 = 0.5, c2 = 1.5, c3 = -1 and the value 0.5.
        float catmullRom (float ym1, float y0, float y1, float y2, float t) noexcept
        {
            const auto c1 = 0.5f * (y1 - ym1);
            const auto c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
            const auto c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
            return ((c3 * t + c2) * t + c1) * t + y0;
        }

        /** Four floats that add and multiply lane by lane (the compiler's
            vector type), each lane computing exactly what the scalar code does. */
        using Lanes = float __attribute__ ((vector_size (16)));

        /** output[k] += catmullRom at data's wholes[k] + fractions[k], times
            weight, times gain, for k below count: four at a time. */
        void addInterpolated (float* output, const float* data, const int* wholes, const float* fractions,
                              int count, float weight, float gain) noexcept
        {
            int k = 0;
            // A count of 10 takes two rounds here and leaves two samples to the scalar loop below.
            for (; k + 4 <= count; k += 4)
            {
                Lanes ym1, y0, y1, y2, t;
                for (int lane = 0; lane < 4; ++lane)
                {
                    // Nothing is checked here: the caller must keep each whole at 1 or more and
                    // whole + 2 below the sample's length.
                    const auto* taps = data + wholes[k + lane] - 1;
                    ym1[lane] = taps[0];
                    y0[lane] = taps[1];
                    y1[lane] = taps[2];
                    y2[lane] = taps[3];
                    t[lane] = fractions[k + lane];
                }
                const Lanes c1 = 0.5f * (y1 - ym1);
                const Lanes c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
                const Lanes c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
                const Lanes value = ((c3 * t + c2) * t + c1) * t + y0;

                Lanes sum;
                // output + k need not lie on a 16-byte boundary, which a direct access through a
                // Lanes pointer would assume.
                std::memcpy (&sum, output + k, sizeof (sum));
                // Multiplied in the same order as in the scalar code, because another order could
                // round differently.
                sum += value * weight * gain;
                std::memcpy (output + k, &sum, sizeof (sum));
            }

            for (; k < count; ++k)
            {
                const auto* taps = data + wholes[k] - 1;
                output[k] += catmullRom (taps[0], taps[1], taps[2], taps[3], fractions[k]) * weight * gain;
            }
        }

        /** The sample's value between index and index + 1 (t of the way),
            taking silence beyond its ends: the checked reads for a voice at
            either end of its sample. */
        float interpolateAtEdge (const float* data, int length, int index, float t) noexcept
        {
            return catmullRom (sampleAt (data, length, index - 1), sampleAt (data, length, index),
                               sampleAt (data, length, index + 1), sampleAt (data, length, index + 2), t);
        }
    }

    void SamplerVoice::start (const Pad& pad, int index, int effectiveChokeGroup, float velocity) noexcept
    {
        // The generation first: a sample swapped in between is then judged
        // stale at the next block, never an old sample judged current.
        sampleGeneration = pad.generation.load (std::memory_order_seq_cst);
        sample = pad.playable.load (std::memory_order_seq_cst);
        // With nothing to play the voice is cleared, so a reused one does not go on with its
        // previous sample.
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
        // At -90 dB or below the gain is exactly 0; -20 dB gives 0.1.
        const auto gain = gainDb > -90.0f ? std::pow (10.0f, gainDb / 20.0f) : 0.0f;
        // Velocity scales only part of the level: 1 gives the full gain, 0.5 gives 0.675 of it,
        // and the floor of 0.05 still gives 0.3825.
        amplitude = gain * (0.35f + 0.65f * clampedVelocity);

        // Pan -1..1 becomes an angle of 0..pi/2, so the squares of both gains sum to 1. Centre is
        // pi/4, about 0.707 on each side.
        const auto theta = (juce::jlimit (-1.0f, 1.0f, pad.pan.load (std::memory_order_relaxed)) + 1.0f)
                         * juce::MathConstants<float>::pi / 4.0f;
        gainLeft = std::cos (theta);
        gainRight = std::sin (theta);

        const auto semitones = pad.pitchSemis.load (std::memory_order_relaxed) + pad.fineCents.load (std::memory_order_relaxed) / 100.0f;
        // Source samples per output sample: a 22050 Hz sample played 12 semitones up at 44100 Hz
        // gives 2 * 0.5 = 1.
        increment = std::pow (2.0, (double) semitones / 12.0) * sample->sampleRate / outputRate;

        const auto length = juce::jmax (1, sample->sample.getNumSamples());
        // A reversed voice starts on the last sample and ignores startPos. Forwards, the cap of
        // 0.999 keeps the start inside the sample.
        position = reverse ? (double) (length - 1)
                           : (double) length * (double) juce::jlimit (0.0f, 0.999f, pad.startPos.load (std::memory_order_relaxed));

        // Both lengths are at least one sample, since renderAdd divides by them.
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
        // The default of -1 keeps the release length that start worked out from the pad.
        if (lengthInSamples > 0.0)
            releaseSamples = lengthInSamples;
        // The envelope falls from wherever it stands, so a release that begins at 0.5 takes half
        // of releaseSamples.
        state = release;
    }

    // Dropping the sample pointer makes renderAdd return at once. Gains, envelope lengths and
    // chokeGroup keep their old values until the next start.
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

    // Each sample goes through the same order: envelope, end-of-sample test, interpolation, then
    // the step of position. The tests must come before the reads, as they may clear the voice.
    void SamplerVoice::renderAdd (float* left, float* right, int numSamples) noexcept
    {
        if (! active || sample == nullptr)
            return;

        const auto length = sample->sample.getNumSamples();
        const auto* dataLeft = sample->sample.getReadPointer (0);
        const auto* dataRight = sample->sample.getReadPointer (sample->sample.getNumChannels() > 1 ? 1 : 0);
        const auto attackStep = 1.0f / (float) attackSamples;
        const auto releaseStep = 1.0f / (float) releaseSamples;
        // A mono sample plays the same value on both sides: interpolated once.
        const auto mono = dataLeft == dataRight;

        for (int i = 0; i < numSamples; ++i)
        {
            if (state == sustain && ! reverse)
            {
                // If the stretch stops early, the sample at the returned i has not been rendered
                // yet and goes through the code below.
                i = renderHeldStretch (left, right, i, numSamples, length, dataLeft, dataRight);
                if (i == numSamples)
                    return;
            }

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
                envelope -= releaseStep;
                if (envelope <= 0.0f)
                {
                    // Returning leaves the rest of the block as it was, since this voice has
                    // nothing more to add.
                    silence();
                    return;
                }
            }

            if (! reverse)
            {
                // Near its end the sample releases itself: with 1000 samples, release begins at
                // position 998 and the voice ends at 999, however far the envelope has fallen.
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
                // The mirror image for a reversed voice: release from position 1, end at 0.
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
            // The squared envelope makes 0.5 count as a quarter of the amplitude.
            const auto weight = amplitude * envelope * envelope;
            float valueLeft, valueRight;
            // All four taps must exist: with 100 samples, whole may run from 1 to 97.
            if (whole >= 1 && whole + 2 < length)
            {
                // Inside the sample, which is nearly always: the four taps without checks.
                valueLeft = catmullRom (dataLeft[whole - 1], dataLeft[whole], dataLeft[whole + 1], dataLeft[whole + 2], fraction);
                valueRight = mono ? valueLeft
                                  : catmullRom (dataRight[whole - 1], dataRight[whole], dataRight[whole + 1], dataRight[whole + 2], fraction);
            }
            else
            {
                valueLeft = interpolateAtEdge (dataLeft, length, whole, fraction);
                valueRight = mono ? valueLeft : interpolateAtEdge (dataRight, length, whole, fraction);
            }
            left[i] += valueLeft * weight * gainLeft;
            right[i] += valueRight * weight * gainRight;

            position += reverse ? -increment : increment;
        }
    }

    // Call it only in sustain and not reversed: the envelope is read once for the whole stretch,
    // and position only moves up.
    int SamplerVoice::renderHeldStretch (float* left, float* right, int first, int numSamples, int length,
                                         const float* dataLeft, const float* dataRight) noexcept
    {
        // Held and moving forward, well inside the sample: per sample, the
        // loop below makes no decision. The positions are stepped one after
        // another as always (so they round alike), in pieces whose reads and
        // sums then run without a branch, several samples at once.
        const auto weight = amplitude * envelope * envelope;
        // Below this limit whole + 2 is still a valid index: with 100 samples, position 97.9 reads
        // taps 96 to 99.
        const auto lastInside = (double) length - 2.0;
        constexpr int piece = 64;
        std::array<int, piece> wholes;
        std::array<float, piece> fractions;

        auto i = first;
        while (i < numSamples)
        {
            int count = 0;
            const auto wanted = juce::jmin (piece, numSamples - i);
            // The lower bound of 1 keeps the tap before whole inside the sample.
            while (count < wanted && position < lastInside && position >= 1.0)
            {
                const auto whole = (int) position;
                wholes[(size_t) count] = whole;
                fractions[(size_t) count] = (float) (position - whole);
                position += increment;
                ++count;
            }

            addInterpolated (left + i, dataLeft, wholes.data(), fractions.data(), count, weight, gainLeft);
            addInterpolated (right + i, dataRight, wholes.data(), fractions.data(), count, weight, gainRight);

            // count can be 0, for instance when position is still below 1; i then comes back
            // unchanged and the caller renders that sample itself.
            i += count;
            if (count < wanted)
                break;   // the stretch ends here: the sample by sample loop takes the next one
        }
        return i;
    }
}
