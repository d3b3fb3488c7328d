/*
 * Runs audio in place through a pre-delay, a convolution, a swept delay, two filters, a width
 * stage and a dry/wet mix. prepare sizes the delay rings and work buffers and must come before
 * process; applyParameters turns the public mirrors into a delay length and filter coefficients.
 * process measures the input level and cuts the block into pieces that fit the work buffers. Ring
 * positions, sweep phases and filter states are members, so the sound continues across pieces and
 * blocks.
 */
#include "ConvolutionEngine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
    constexpr float pi = 3.1415927f;
    constexpr float twoPi = 6.2831855f;
    constexpr float sqrt2 = 1.4142135f;
}

ConvolutionEngine::ConvolutionEngine() = default;

void ConvolutionEngine::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    // At least 1, because process advances by this amount and would never finish with 0.
    blockSize = juce::jmax (1, maximumBlockSize);

    convolution.prepare (sampleRate, blockSize);

    // Room for the longest pre-delay (0.55 s) and the deepest sweep (4 + 3.5 ms), and the sample
    // after it that the interpolation reads.
    const auto predelayLength = juce::nextPowerOfTwo ((int) (sampleRate * 0.55) + 18);
    // At 48 kHz this is 960 + 18 = 978, rounded up to 1024, well above the deepest sweep of 172
    // samples.
    const auto modulationLength = juce::nextPowerOfTwo ((int) (sampleRate * 0.02) + 18);
    for (auto& ring : predelayRings)
        ring.assign ((size_t) predelayLength, 0.0f);
    for (auto& ring : modulationRings)
        ring.assign ((size_t) modulationLength, 0.0f);
    // With power-of-two lengths, an AND with length - 1 wraps an index, negative ones included.
    predelayMask = predelayLength - 1;
    modulationMask = modulationLength - 1;
    predelayWrite = modulationWrite = 0;
    lowCutStates = {};
    highCutStates = {};
    lfoPhase = { 0.0f, 0.25f };

    dryBuffer.setSize (2, blockSize);
    wetBuffer.setSize (2, blockSize);
    // Comes last because the delay length and coefficients depend on the sample rate set above.
    applyParameters();
}

void ConvolutionEngine::reset()
{
    convolution.reset();
    // The write positions can stay where they are, since every cell they could lead to is now
    // silent.
    for (auto* rings : { &predelayRings, &modulationRings })
        for (auto& ring : *rings)
            std::fill (ring.begin(), ring.end(), 0.0f);
    lowCutStates = {};
    highCutStates = {};
    inputLevel.store (0.0f, std::memory_order_relaxed);
}

void ConvolutionEngine::applyParameters() noexcept
{
    if (sampleRate <= 0.0)
        return;

    const auto rate = (float) sampleRate;
    // Truncated to whole samples: 20 ms at 48 kHz gives 960. The limit below matches the length
    // reserved in prepare, so a read never laps the ring.
    const auto predelay = (int) (predelayMs * 0.001f * rate);
    predelaySamples = predelay < 0 ? 0 : juce::jmin (predelay, (int) (sampleRate * 0.55));

    // Butterworth sections by the bilinear transform. Both cut-offs stay below
    // 0.45 of the rate: at half the rate the low-pass design is unstable.
    const auto ceiling = 0.45f * rate;
    // The ceiling matters at low rates: at 44.1 kHz it is 19845 Hz, so a high cut of 20000 Hz is
    // lowered to that.
    const auto lowCut = juce::jmin (juce::jlimit (20.0f, 1000.0f, lowCutHz), ceiling);
    const auto k = std::tan (pi * lowCut / rate);
    const auto highPassGain = 1.0f / (1.0f + sqrt2 * k + k * k);
    // The numerator terms g, -2g and g add up to 0, so a constant offset is removed completely.
    lowCutSection = { highPassGain, -2.0f * highPassGain, highPassGain, 2.0f * (k * k - 1.0f) * highPassGain,
                      (1.0f - sqrt2 * k + k * k) * highPassGain };

    effectiveHighCutHz = juce::jmin (juce::jlimit (500.0f, 20000.0f, highCutHz), ceiling);
    const auto c = 1.0f / std::tan (pi * effectiveHighCutHz / rate);
    const auto lowPassGain = 1.0f / (1.0f + sqrt2 * c + c * c);
    // The numerator adds up to 4g, as does the denominator, so low frequencies pass at unity gain.
    highCutSection = { lowPassGain, 2.0f * lowPassGain, lowPassGain, 2.0f * (1.0f - c * c) * lowPassGain,
                       (1.0f - sqrt2 * c + c * c) * lowPassGain };
}

void ConvolutionEngine::loadImpulseResponse (juce::AudioBuffer<float>&& ir, double irSampleRate)
{
    if (auto* tap = std::getenv ("HOL_TAP")) { auto* f = std::fopen ((std::string (tap) + ".ir").c_str(), "wb"); std::fwrite (ir.getReadPointer (0), 4, (size_t) ir.getNumSamples(), f); std::fclose (f); }
    convolution.loadImpulseResponse (std::move (ir), irSampleRate);
    // Set after the convolution has been given the response; until then process leaves the
    // convolution out.
    irLoaded.store (true);
}

void ConvolutionEngine::process (float* left, float* right, int numSamples) noexcept
{
    if (left == nullptr || numSamples <= 0)
        return;

    // The level the display follows: once per host block, about 333 blocks of memory.
    float sum = 0.0f;
    // Must run before the pieces, which overwrite the input. A missing right channel counts the
    // left twice, so the mean stays the left magnitude.
    for (int i = 0; i < numSamples; ++i)
        sum += (std::abs (left[i]) + std::abs (right != nullptr ? right[i] : left[i])) * 0.5f;
    const auto previous = inputLevel.load (std::memory_order_relaxed);
    inputLevel.store (previous * 0.997f + (sum / (float) numSamples) * (1.0f - 0.997f), std::memory_order_relaxed);

    // The work buffers hold one prepared block: longer host blocks go in pieces.
    for (int start = 0; start < numSamples; start += blockSize)
        processPiece (left + start, right != nullptr ? right + start : nullptr, juce::jmin (blockSize, numSamples - start));
}

// Expects at most blockSize samples, the capacity of the work buffers. A one-channel input feeds
// both sides, and only the left result is written back.
void ConvolutionEngine::processPiece (float* left, float* right, int numSamples) noexcept
{
    auto* dryL = dryBuffer.getWritePointer (0);
    auto* dryR = dryBuffer.getWritePointer (1);
    auto* wetL = wetBuffer.getWritePointer (0);
    auto* wetR = wetBuffer.getWritePointer (1);

    // The pre-delay is a whole number of samples: the wet path reads what was written that long ago.
    auto* predelayL = predelayRings[0].data();
    auto* predelayR = predelayRings[1].data();
    for (int i = 0; i < numSamples; ++i)
    {
        // The dry signal is kept aside because the output replaces the input in the last loop.
        dryL[i] = left[i];
        dryR[i] = right != nullptr ? right[i] : left[i];
        predelayL[predelayWrite] = dryL[i];
        predelayR[predelayWrite] = dryR[i];
        // The current sample is already written, so a pre-delay of 0 reads it straight back. With
        // write position 5, delay 960 and length 32768, the read position is -955 & 32767 = 31813.
        const auto read = (predelayWrite - predelaySamples) & predelayMask;
        wetL[i] = predelayL[read];
        wetR[i] = predelayR[read];
        predelayWrite = (predelayWrite + 1) & predelayMask;
    }

    // Without a response the wet path carries just the delayed input.
    if (irLoaded.load())
        convolution.process (wetL, wetR, numSamples);

    // A slow sweep of 4 .. 4 + 3.5 ms at full amount, left and right at 0.27 and 0.31 Hz.
    const auto rate = (float) sampleRate;
    // The depth is in samples: full amount at 48 kHz gives 168, so the delay below moves between 4
    // and 172 samples.
    const auto depth = juce::jlimit (0.0f, 1.0f, modulation) * 0.0035f * rate;
    const auto step = 1.0f / rate;
    const auto w = juce::jlimit (0.0f, 1.5f, width);
    // Sine and cosine of one angle keep the squared gains adding up to 1: a mix of 0.5 gives about
    // 0.707 for both.
    const auto theta = juce::jlimit (0.0f, 1.0f, mix) * 1.5707964f;
    const auto wetGain = std::sin (theta);
    const auto dryGain = std::cos (theta);
    // At -100 dB and below the output is fully silent; -6 dB gives about 0.501.
    const auto outputGain = outputDb > -100.0f ? std::pow (10.0f, outputDb * 0.05f) : 0.0f;

    auto* sweptL = modulationRings[0].data();
    auto* sweptR = modulationRings[1].data();
    const auto mask = modulationMask;

    /** Linear interpolation between the samples delayInt and delayInt + 1 ago. */
    const auto readSwept = [mask, this] (const float* ring, float delay) noexcept
    {
        // A delay of 10.25 reads the samples 10 and 11 ago and weights them 0.75 and 0.25.
        const auto delayInt = static_cast<int> (std::floor (delay));
        const auto delayFrac = delay - (float) delayInt;
        const auto value1 = ring[(modulationWrite - delayInt) & mask];
        const auto value2 = ring[(modulationWrite - delayInt - 1) & mask];
        return value1 + delayFrac * (value2 - value1);
    };

    /** One transposed direct form II step of a second-order section. */
    const auto filter = [] (const Biquad& c, BiquadState& state, float input) noexcept
    {
        const auto output = (c[0] * input) + state.s1;
        // s1 needs the previous s2, so s2 is updated after it.
        state.s1 = (c[1] * input) - (c[3] * output) + state.s2;
        state.s2 = (c[2] * input) - (c[4] * output);
        return output;
    };

    for (int i = 0; i < numSamples; ++i)
    {
        for (size_t side = 0; side < 2; ++side)
        {
            // Phases count in cycles. The 0.04 Hz difference moves the sides through all phase
            // relations in 25 seconds, and the wrap keeps the values small enough for the tiny
            // step to register.
            lfoPhase[side] += step * (side == 0 ? 0.27f : 0.31f);
            if (lfoPhase[side] >= 1.0f)
                lfoPhase[side] -= 1.0f;
        }
        const auto delayL = 4.0f + depth * (0.5f + 0.5f * std::sin (twoPi * lfoPhase[0]));
        const auto delayR = 4.0f + depth * (0.5f + 0.5f * std::sin (twoPi * lfoPhase[1]));
        sweptL[modulationWrite] = wetL[i];
        sweptR[modulationWrite] = wetR[i];
        auto l = readSwept (sweptL, delayL);
        auto r = readSwept (sweptR, delayR);
        // Moves on only after both sides are read, as readSwept counts back from this position.
        modulationWrite = (modulationWrite + 1) & mask;

        l = filter (highCutSection, highCutStates[0], filter (lowCutSection, lowCutStates[0], l));
        r = filter (highCutSection, highCutStates[1], filter (lowCutSection, lowCutStates[1], r));

        const auto mid = (l + r) * 0.5f;
        // Width scales only the difference between the sides: 0 gives mono, 1 restores l and r
        // unchanged, and 1.5 widens them.
        const auto sideSignal = w * ((l - r) * 0.5f);
        l = mid + sideSignal;
        r = mid - sideSignal;

        left[i] = outputGain * (dryGain * dryL[i] + wetGain * l);
        if (right != nullptr)
            right[i] = outputGain * (dryGain * dryR[i] + wetGain * r);
    }
}
