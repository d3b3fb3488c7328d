/*
 * Runs a chorus and an echo in place on a pair of sample blocks. Both keep circular delay lines
 * that prepare() sizes and zeroes for the sample rate; until then process() leaves the audio
 * untouched. The chorus reads its lines at three slowly swept fractional positions and has no
 * feedback, while the echo reads at whole-sample delays and feeds each line from the other. Line
 * contents, write positions and phases carry over from block to block.
 */
#include "PadEffects.h"

#include "FiniteValues.h"
#include "SineRecurrence.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Linear interpolation between two neighbouring samples. The line must not be empty, or a
    // negative position would loop for ever; process() checks the length first.
    float readInterpolated (const std::vector<float>& line, double position) noexcept
    {
        const auto size = (int) line.size();
        while (position < 0.0)
            position += size;
        // A tiny negative position plus the size can round to the size itself, which is why index
        // may equal size and has to wrap to 0.
        const auto index = (int) position;
        const auto fraction = (float) (position - index);
        // position lies in [0, size] here: the neighbours wrap without a division.
        const auto first = index < size ? index : index - size;
        const auto second = first + 1 < size ? first + 1 : 0;
        const auto a = line[(size_t) first];
        const auto b = line[(size_t) second];
        return a + (b - a) * fraction;
    }
}

juce::Reverb::Parameters startingReverbParameters()
{
    juce::Reverb::Parameters parameters;
    parameters.roomSize = 0.85f;
    parameters.damping = 0.55f;
    parameters.wetLevel = 0.4f;
    parameters.dryLevel = 1.0f;
    parameters.width = 1.0f;
    parameters.freezeMode = 0.0f;
    return parameters;
}

void Chorus::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    length = (int) (0.05 * sampleRate);
    bufferLeft.assign ((size_t) length, 0.0f);
    bufferRight.assign ((size_t) length, 0.0f);
    writeIndex = 0;
    phases[0] = 0.0;
    phases[1] = 0.33;
    phases[2] = 0.66;
}

// Silences the lines but leaves the write position and sweep phases where they are.
void Chorus::clear()
{
    std::fill (bufferLeft.begin(), bufferLeft.end(), 0.0f);
    std::fill (bufferRight.begin(), bufferRight.end(), 0.0f);
}

void Chorus::process (float* left, float* right, int numSamples) noexcept
{
    if (length <= 0)
        return;

    // The settings become read positions: NaN, an infinity or a depth past
    // the line would read outside it, so they are held to what the line holds
    // (18 ms + 10 ms, times 1.1, within its 50 ms).
    const auto step = FiniteValues::limited ((double) rate, 0.0, 20.0, 0.4) / sampleRate;
    const auto base = 0.018 * sampleRate;
    // At 48 kHz with the default depth the swing is 192 samples around a base of 864, so dA moves
    // between 672 and 1056 samples.
    const auto swing = FiniteValues::limited ((double) depth, 0.0, 0.01, 0.004) * sampleRate;
    const auto s = FiniteValues::limited (spread, 0.0f, 1.0f, 1.0f);
    const auto wetMix = FiniteValues::limited (mix, 0.0f, 1.0f, 0.5f);
    const double factors[3] { 1.0, 1.07, 0.93 };

    // The three sweeps, restarted from their phases each block.
    SineRecurrence sweeps[3];
    for (int p = 0; p < 3; ++p)
        sweeps[p] = SineRecurrence::sine (juce::MathConstants<double>::twoPi * phases[p], juce::MathConstants<double>::twoPi * (factors[p] * step));

    for (int i = 0; i < numSamples; ++i)
    {
        bufferLeft[(size_t) writeIndex] = left[i];
        bufferRight[(size_t) writeIndex] = right[i];

        const auto dA = base + swing * sweeps[0].next();
        const auto dB = base + swing * sweeps[1].next();
        const auto dC = base + swing * sweeps[2].next();
        const auto w = (double) writeIndex;

        const auto la = readInterpolated (bufferLeft, w - dA);
        const auto ra = readInterpolated (bufferRight, w - 1.05 * dA);
        const auto lb = readInterpolated (bufferLeft, w - 1.1 * dB);
        const auto rb = readInterpolated (bufferRight, w - dB);
        const auto lc = readInterpolated (bufferLeft, w - dC);
        const auto rc = readInterpolated (bufferRight, w - 0.95 * dC);

        // The gains sum to 0.85 at s = 0 and 0.95 at s = 1, so the wet signal stays within the
        // input's peak; s brings in the opposite channel's second tap.
        const auto wetLeft = 0.5f * (la * (1.0f - 0.5f * s) + rb * s + lc * (0.7f - 0.3f * s));
        const auto wetRight = 0.5f * (ra * (1.0f - 0.5f * s) + lb * s + rc * (0.7f - 0.3f * s));
        left[i] = left[i] * (1.0f - wetMix) + wetLeft * wetMix;
        right[i] = right[i] * (1.0f - wetMix) + wetRight * wetMix;

        writeIndex = writeIndex + 1 < length ? writeIndex + 1 : 0;
        for (int p = 0; p < 3; ++p)
        {
            // Advances the stored phases alongside the recurrences, so the next block picks up the
            // sweeps where this one stops.
            phases[p] += factors[p] * step;
            if (phases[p] >= 1.0)
                phases[p] -= 1.0;
        }
    }
}

void Echo::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    length = (int) (1.5 * sampleRate);
    bufferA.assign ((size_t) length, 0.0f);
    bufferB.assign ((size_t) length, 0.0f);
    writeIndex = 0;
    dampA = dampB = 0.0f;
}

void Echo::clear()
{
    std::fill (bufferA.begin(), bufferA.end(), 0.0f);
    std::fill (bufferB.begin(), bufferB.end(), 0.0f);
    dampA = dampB = 0.0f;
}

void Echo::process (float* left, float* right, int numSamples) noexcept
{
    if (length <= 0)
        return;

    const auto a = delayA(), b = delayB();
    // C++ keeps the sign in %, hence the second step: with length 10, index -3 gives -3, then 7.
    const auto wrap = [this] (int index) { return ((index % length) + length) % length; };

    for (int i = 0; i < numSamples; ++i)
    {
        const auto tapA = bufferB[(size_t) wrap (writeIndex - a)];
        const auto tapB = bufferA[(size_t) wrap (writeIndex - b)];
        // With feedback 0.4 and a steady tap of 1 this climbs to 0.12, 0.204 and on towards 0.4.
        // Feedback has to stay below 1 in magnitude for the repeats to die away.
        dampA += 0.3f * (feedback * tapA - dampA);
        dampB += 0.3f * (feedback * tapB - dampB);
        // Stored before the lines below overwrite left and right, otherwise the echo's own output
        // would enter the loop as input.
        bufferA[(size_t) writeIndex] = left[i] + dampA;
        bufferB[(size_t) writeIndex] = right[i] + dampB;
        left[i] += 0.85f * mix * tapA;
        right[i] += 0.85f * mix * tapB;
        writeIndex = (writeIndex + 1) % length;
    }
}
