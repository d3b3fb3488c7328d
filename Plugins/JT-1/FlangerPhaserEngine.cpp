#include "FlangerPhaserEngine.h"

#include <cmath>

namespace
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    constexpr double rampSeconds = 0.04;

    float fractionOf (float value) noexcept { return value - std::floor (value); }
}

FlangerPhaserEngine::FlangerPhaserEngine() = default;

void FlangerPhaserEngine::prepare (double newSampleRate, int outputChannels)
{
    sampleRate.store (newSampleRate, std::memory_order_relaxed);
    numChannels = juce::jlimit (1, 2, outputChannels);

    delaySize = juce::nextPowerOfTwo ((int) (0.03 * newSampleRate) + 8);
    delayMask = delaySize - 1;
    delayLines.assign ((size_t) numChannels, std::vector<float> ((size_t) delaySize, 0.0f));
    writePos.assign ((size_t) numChannels, 0);
    lastOut.assign ((size_t) numChannels, 0.0f);
    toneState.assign ((size_t) numChannels, 0.0f);
    feedbackLowState.assign ((size_t) numChannels, 0.0f);
    std::fill (&allpassState[0][0], &allpassState[0][0] + 2 * maxStages, 0.0f);

    for (auto* smoother : { &smoothRate, &smoothDepth, &smoothManual, &smoothFeedback, &smoothMix, &smoothWidth, &smoothTone, &smoothGain })
    {
        smoother->reset ((int) std::floor (rampSeconds * newSampleRate));
        smoother->setCurrentAndTargetValue (smoother->getTargetValue());
    }

    lfoPhase = driftValue = driftTarget = 0.0f;
    driftCounter = 0;
    // Seeded here, so the drift draws nothing on the audio thread but its numbers.
    driftRandom.setSeedRandomly();
    cachedTone = cachedManual = -1.0f;
}

void FlangerPhaserEngine::reset()
{
    for (auto& line : delayLines)
        std::fill (line.begin(), line.end(), 0.0f);
    std::fill (writePos.begin(), writePos.end(), 0);
    std::fill (lastOut.begin(), lastOut.end(), 0.0f);
    std::fill (toneState.begin(), toneState.end(), 0.0f);
    std::fill (feedbackLowState.begin(), feedbackLowState.end(), 0.0f);
    std::fill (&allpassState[0][0], &allpassState[0][0] + 2 * maxStages, 0.0f);
    lfoPhase = driftValue = driftTarget = 0.0f;
    driftCounter = 0;
}

void FlangerPhaserEngine::setTargets (float rateHz, float depth, float manual, float feedback, float mix, float width,
                                      float toneHz, float gain) noexcept
{
    smoothRate.setTargetValue (rateHz);
    smoothDepth.setTargetValue (depth);
    smoothManual.setTargetValue (manual);
    smoothFeedback.setTargetValue (feedback);
    smoothMix.setTargetValue (mix);
    smoothWidth.setTargetValue (width);
    smoothTone.setTargetValue (toneHz);
    smoothGain.setTargetValue (gain);
}

void FlangerPhaserEngine::processBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto channels = juce::jmin (numChannels, buffer.getNumChannels(), (int) delayLines.size());
    const auto numSamples = buffer.getNumSamples();
    if (channels < 1 || numSamples < 1)
        return;

    const auto rate = sampleRate.load (std::memory_order_relaxed);
    const auto rateF = (float) rate;
    const auto currentMode = mode.load (std::memory_order_relaxed);
    const auto shape = lfoShape.load (std::memory_order_relaxed);
    const auto stageCount = juce::jlimit (1, maxStages, stages.load (std::memory_order_relaxed));
    const auto flangerWeight = currentMode == flanger ? 1.0f : currentMode == phaser ? 0.0f : 0.7f;
    const auto phaserWeight = currentMode == flanger ? 0.0f : currentMode == phaser ? 1.0f : 0.7f;
    const auto lowCutCoefficient = std::exp (-753.98224f / rateF);
    // Above 0.45 of the rate the all-pass design's tangent runs towards its pole.
    const auto phaserTopHz = juce::jmin (12000.0f, 0.45f * rateF);
    const auto driftHold = (int) (0.18 * rate);

    float* data[2] { buffer.getWritePointer (0), buffer.getWritePointer (channels > 1 ? 1 : 0) };

    for (int i = 0; i < numSamples; ++i)
    {
        const auto rateHz = smoothRate.getNextValue();
        const auto depth = smoothDepth.getNextValue();
        const auto manual = smoothManual.getNextValue();
        const auto feedback = smoothFeedback.getNextValue();
        const auto mix = smoothMix.getNextValue();
        const auto width = smoothWidth.getNextValue();
        const auto tone = smoothTone.getNextValue();
        const auto gain = smoothGain.getNextValue();

        lfoPhase += rateHz / rateF;
        if (lfoPhase >= 1.0f)
            lfoPhase -= std::floor (lfoPhase);

        if (shape == drift)
        {
            if (driftCounter-- <= 1)
            {
                driftCounter = driftHold;
                driftTarget = 2.0f * driftRandom.nextFloat() - 1.0f;
            }
            driftValue += (driftTarget - driftValue) * 0.0008f;
        }

        if (tone != cachedTone)
        {
            cachedTone = tone;
            toneCoefficient = std::exp (-twoPi * tone / rateF);
        }
        if (manual != cachedManual)
        {
            cachedManual = manual;
            phaserCentreHz = std::exp (4.6051702f * manual + 4.3820267f);
        }
        const auto baseMs = 0.1f + 13.9f * manual;
        const auto swingMs = 6.255f * depth;

        float dry[2] {}, wet[2] {};
        for (int c = 0; c < channels; ++c)
        {
            const auto phase = fractionOf (lfoPhase + width * (c == 0 ? 0.0f : 0.25f));
            float lfo;
            if (shape == triangle)
                lfo = 2.0f * (2.0f * juce::jmin (phase, 1.0f - phase)) - 1.0f;
            else if (shape == drift)
                lfo = juce::jlimit (-1.0f, 1.0f, 0.85f * std::sin (twoPi * phase) + 0.5f * driftValue);
            else
                lfo = std::sin (twoPi * phase);

            const auto x = data[c][i];
            dry[c] = x;
            auto& ring = delayLines[(size_t) c];
            auto& position = writePos[(size_t) c];
            float sum = 0.0f;

            if (flangerWeight > 0.0f)
            {
                const auto ms = juce::jlimit (0.05f, 14.0f, baseMs + swingMs * lfo);
                const auto delaySamples = juce::jmax (ms * 0.001f * rateF, 1.0f);
                const auto readPosition = (float) position - delaySamples;
                const auto k = (int) std::floor (readPosition);
                const auto t = readPosition - (float) k;
                const auto ym1 = ring[(size_t) ((k - 1) & delayMask)];
                const auto y0 = ring[(size_t) (k & delayMask)];
                const auto y1 = ring[(size_t) ((k + 1) & delayMask)];
                const auto y2 = ring[(size_t) ((k + 2) & delayMask)];
                const auto c1 = 0.5f * (y1 - ym1);
                const auto c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
                const auto c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
                const auto delayed = ((c3 * t + c2) * t + c1) * t + y0;

                auto& low = feedbackLowState[(size_t) c];
                low = lowCutCoefficient * low + (1.0f - lowCutCoefficient) * lastOut[(size_t) c];
                const auto conditioned = lastOut[(size_t) c] - low;
                ring[(size_t) position] = x + feedback * 0.85f * std::tanh (1.2f * conditioned);
                sum = flangerWeight * delayed;
                delayMsOut[(size_t) c].store (ms, std::memory_order_relaxed);
            }
            else
            {
                // The ring keeps the recent input, ready for a switch to the flanger.
                ring[(size_t) position] = x;
            }
            position = (position + 1) & delayMask;

            if (phaserWeight > 0.0f)
            {
                const auto frequency = juce::jlimit (40.0f, phaserTopHz, phaserCentreHz * std::exp2 (2.0f * depth * lfo));
                const auto g = std::tan (juce::MathConstants<float>::pi * frequency / rateF);
                const auto a = (g - 1.0f) / (g + 1.0f);
                auto u = x + feedback * lastOut[(size_t) c];
                auto* state = allpassState[c];
                for (int s = 0; s < stageCount; ++s)
                {
                    const auto y = a * u + state[s];
                    state[s] = u - a * y;
                    u = y;
                }
                sum += phaserWeight * u;
                phaserHzOut[(size_t) c].store (frequency, std::memory_order_relaxed);
            }

            auto& toned = toneState[(size_t) c];
            toned = toneCoefficient * toned + (1.0f - toneCoefficient) * sum;
            lastOut[(size_t) c] = toned;
            wet[c] = toned;
        }

        if (channels == 1)
        {
            dry[1] = dry[0];
            wet[1] = wet[0];
        }
        const auto mid = (wet[0] + wet[1]) * 0.5f;
        const auto side = (wet[0] - wet[1]) * 0.5f * (0.5f + 0.5f * width);
        wet[0] = mid + side;
        wet[1] = mid - side;

        for (int c = 0; c < channels; ++c)
            data[c][i] = gain * ((1.0f - mix) * dry[c] + mix * wet[c]);
    }

    lfoPhaseOut.store (lfoPhase, std::memory_order_relaxed);
    rateOut.store (smoothRate.getCurrentValue(), std::memory_order_relaxed);
    depthOut.store (smoothDepth.getCurrentValue(), std::memory_order_relaxed);
    feedbackOut.store (smoothFeedback.getCurrentValue(), std::memory_order_relaxed);
    mixOut.store (smoothMix.getCurrentValue(), std::memory_order_relaxed);
}
