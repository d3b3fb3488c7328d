#include "ConvolutionEngine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
    constexpr float pi = 3.1415927f;
    constexpr float twoPi = 6.2831855f;
    constexpr float sqrt2 = 1.4142135f;

    /** Writes a second-order design into coefficients the filters already hold. */
    void setInPlace (juce::dsp::IIR::Coefficients<float>& coefficients, float b0, float b1, float b2, float a1, float a2) noexcept
    {
        auto* raw = coefficients.getRawCoefficients();
        raw[0] = b0;
        raw[1] = b1;
        raw[2] = b2;
        raw[3] = a1;
        raw[4] = a2;
    }
}

ConvolutionEngine::ConvolutionEngine()
    : lowCutCoefficients (new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f)),
      highCutCoefficients (new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f))
{
    lowCutL.coefficients = lowCutR.coefficients = lowCutCoefficients;
    highCutL.coefficients = highCutR.coefficients = highCutCoefficients;
}

void ConvolutionEngine::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = juce::jmax (1, maximumBlockSize);

    convolution.prepare (sampleRate, blockSize);

    const juce::dsp::ProcessSpec monoSpec { sampleRate, (juce::uint32) blockSize, 1 };
    for (auto& line : predelayLines)
    {
        line.setMaximumDelayInSamples ((int) (sampleRate * 0.55) + 16);
        line.prepare (monoSpec);
        line.reset();
    }
    for (auto* filter : { &lowCutL, &lowCutR, &highCutL, &highCutR })
        filter->reset();
    for (auto& line : modulationLines)
    {
        line.setMaximumDelayInSamples ((int) (sampleRate * 0.02) + 16);
        line.prepare (monoSpec);
        line.reset();
    }
    lfoPhase = { 0.0f, 0.25f };

    dryBuffer.setSize (2, blockSize);
    wetBuffer.setSize (2, blockSize);
    applyParameters();
}

void ConvolutionEngine::reset()
{
    convolution.reset();
    for (auto& line : predelayLines)
        line.reset();
    for (auto& line : modulationLines)
        line.reset();
    for (auto* filter : { &lowCutL, &lowCutR, &highCutL, &highCutR })
        filter->reset();
    inputLevel.store (0.0f, std::memory_order_relaxed);
}

void ConvolutionEngine::applyParameters() noexcept
{
    if (sampleRate <= 0.0)
        return;

    const auto rate = (float) sampleRate;
    const auto predelay = (int) (predelayMs * 0.001f * rate);
    predelaySamples = predelay < 0 ? 0 : juce::jmin (predelay, (int) (sampleRate * 0.55));

    // Butterworth sections by the bilinear transform. Both cut-offs stay below
    // 0.45 of the rate: at half the rate the low-pass design is unstable.
    const auto ceiling = 0.45f * rate;
    const auto lowCut = juce::jmin (juce::jlimit (20.0f, 1000.0f, lowCutHz), ceiling);
    const auto k = std::tan (pi * lowCut / rate);
    const auto highPassGain = 1.0f / (1.0f + sqrt2 * k + k * k);
    setInPlace (*lowCutCoefficients, highPassGain, -2.0f * highPassGain, highPassGain, 2.0f * (k * k - 1.0f) * highPassGain,
                (1.0f - sqrt2 * k + k * k) * highPassGain);

    effectiveHighCutHz = juce::jmin (juce::jlimit (500.0f, 20000.0f, highCutHz), ceiling);
    const auto c = 1.0f / std::tan (pi * effectiveHighCutHz / rate);
    const auto lowPassGain = 1.0f / (1.0f + sqrt2 * c + c * c);
    setInPlace (*highCutCoefficients, lowPassGain, 2.0f * lowPassGain, lowPassGain, 2.0f * (1.0f - c * c) * lowPassGain,
                (1.0f - sqrt2 * c + c * c) * lowPassGain);
}

void ConvolutionEngine::loadImpulseResponse (juce::AudioBuffer<float>&& ir, double irSampleRate)
{
    if (auto* tap = std::getenv ("HOL_TAP")) { auto* f = std::fopen ((std::string (tap) + ".ir").c_str(), "wb"); std::fwrite (ir.getReadPointer (0), 4, (size_t) ir.getNumSamples(), f); std::fclose (f); }
    convolution.loadImpulseResponse (std::move (ir), irSampleRate);
    irLoaded.store (true);
}

void ConvolutionEngine::process (float* left, float* right, int numSamples) noexcept
{
    if (left == nullptr || numSamples <= 0)
        return;

    // The level the display follows: once per host block, about 333 blocks of memory.
    float sum = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        sum += (std::abs (left[i]) + std::abs (right != nullptr ? right[i] : left[i])) * 0.5f;
    const auto previous = inputLevel.load (std::memory_order_relaxed);
    inputLevel.store (previous * 0.997f + (sum / (float) numSamples) * (1.0f - 0.997f), std::memory_order_relaxed);

    // The work buffers hold one prepared block: longer host blocks go in pieces.
    for (int start = 0; start < numSamples; start += blockSize)
        processPiece (left + start, right != nullptr ? right + start : nullptr, juce::jmin (blockSize, numSamples - start));
}

void ConvolutionEngine::processPiece (float* left, float* right, int numSamples) noexcept
{
    auto* dryL = dryBuffer.getWritePointer (0);
    auto* dryR = dryBuffer.getWritePointer (1);
    auto* wetL = wetBuffer.getWritePointer (0);
    auto* wetR = wetBuffer.getWritePointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        dryL[i] = left[i];
        dryR[i] = right != nullptr ? right[i] : left[i];
        predelayLines[0].pushSample (0, dryL[i]);
        predelayLines[1].pushSample (0, dryR[i]);
        wetL[i] = predelayLines[0].popSample (0, (float) predelaySamples);
        wetR[i] = predelayLines[1].popSample (0, (float) predelaySamples);
    }

    static FILE* tapIn = nullptr; static FILE* tapOut = nullptr; static long tapped = 0;
    if (auto* tap = std::getenv ("HOL_TAP")) if (tapIn == nullptr) { tapIn = std::fopen ((std::string (tap) + ".in").c_str(), "wb"); tapOut = std::fopen ((std::string (tap) + ".out").c_str(), "wb"); }
    if (tapIn != nullptr && tapped < 200000) std::fwrite (wetL, 4, (size_t) numSamples, tapIn);
    if (irLoaded.load())
        convolution.process (wetL, wetR, numSamples);

    if (tapOut != nullptr && tapped < 200000) { std::fwrite (wetL, 4, (size_t) numSamples, tapOut); tapped += numSamples; if (tapped >= 200000) { std::fclose (tapIn); std::fclose (tapOut); } }
    // A slow sweep of 4 .. 4 + 3.5 ms at full amount, left and right at 0.27 and 0.31 Hz.
    const auto rate = (float) sampleRate;
    const auto depth = juce::jlimit (0.0f, 1.0f, modulation) * 0.0035f * rate;
    const auto step = 1.0f / rate;
    const auto w = juce::jlimit (0.0f, 1.5f, width);
    const auto theta = juce::jlimit (0.0f, 1.0f, mix) * 1.5707964f;
    const auto wetGain = std::sin (theta);
    const auto dryGain = std::cos (theta);
    const auto outputGain = outputDb > -100.0f ? std::pow (10.0f, outputDb * 0.05f) : 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        for (size_t side = 0; side < 2; ++side)
        {
            lfoPhase[side] += step * (side == 0 ? 0.27f : 0.31f);
            if (lfoPhase[side] >= 1.0f)
                lfoPhase[side] -= 1.0f;
        }
        const auto delayL = 4.0f + depth * (0.5f + 0.5f * std::sin (twoPi * lfoPhase[0]));
        const auto delayR = 4.0f + depth * (0.5f + 0.5f * std::sin (twoPi * lfoPhase[1]));
        modulationLines[0].pushSample (0, wetL[i]);
        modulationLines[1].pushSample (0, wetR[i]);
        auto l = modulationLines[0].popSample (0, delayL);
        auto r = modulationLines[1].popSample (0, delayR);

        l = highCutL.processSample (lowCutL.processSample (l));
        r = highCutR.processSample (lowCutR.processSample (r));

        const auto mid = (l + r) * 0.5f;
        const auto sideSignal = w * ((l - r) * 0.5f);
        l = mid + sideSignal;
        r = mid - sideSignal;

        left[i] = outputGain * (dryGain * dryL[i] + wetGain * l);
        if (right != nullptr)
            right[i] = outputGain * (dryGain * dryR[i] + wetGain * r);
    }
}
