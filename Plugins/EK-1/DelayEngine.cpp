#include "DelayEngine.h"

#include "SyncDivisions.h"

#include <cmath>

namespace
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    float decibelsToGain (float decibels) noexcept
    {
        return decibels > -100.0f ? std::pow (10.0f, decibels / 20.0f) : 0.0f;
    }

    float limitLoop (float value) noexcept
    {
        return juce::jlimit (-DelayEngine::loopLimit, DelayEngine::loopLimit, value);
    }
}

void DelayEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    const juce::dsp::ProcessSpec spec { sampleRate, 1, 1 };
    for (size_t channel = 0; channel < 2; ++channel)
    {
        delayLines[channel].setMaximumDelayInSamples ((int) (sampleRate * lineSeconds));
        delayLines[channel].prepare (spec);
        delayLines[channel].reset();

        highCutFilters[channel].prepare (spec);
        highCutFilters[channel].setType (juce::dsp::StateVariableTPTFilterType::lowpass);
        highCutFilters[channel].setResonance (0.5f);
        lowCutFilters[channel].prepare (spec);
        lowCutFilters[channel].setType (juce::dsp::StateVariableTPTFilterType::highpass);
        lowCutFilters[channel].setResonance (0.5f);
    }

    const auto delayRamp = (int) std::floor (sampleRate * 0.1);
    const auto amountRamp = (int) std::floor (sampleRate * 0.02);
    const auto toneRamp = (int) std::floor (sampleRate * 0.05);
    for (auto* value : { &delaySamplesL, &delaySamplesR })
        value->reset (delayRamp);
    for (auto* value : { &feedbackGain, &crossfeedAmount, &mixAmount, &inputGain, &outputGain, &driveAmount,
                         &widthAmount, &duckingAmount })
        value->reset (amountRamp);
    for (auto* value : { &highCutHz, &lowCutHz, &modRateHz, &modDepthAmount })
        value->reset (toneRamp);

    const auto rate = (float) sampleRate;
    duckAttack = std::exp (-1.0f / (rate * 0.005f));
    duckRelease = std::exp (-1.0f / (rate * 0.25f));

    // A cut-off at or above half the rate makes the filters unstable.
    highCutCeiling = juce::jmin (20000.0f, 0.45f * rate);
    lowCutCeiling = juce::jmin (2000.0f, 0.45f * rate);
    appliedHighCut = appliedLowCut = appliedMix = -1.0f;

    duckEnvelope = 0.0f;
    lfoPhase = 0.0f;
}

void DelayEngine::reset()
{
    for (size_t channel = 0; channel < 2; ++channel)
    {
        delayLines[channel].reset();
        highCutFilters[channel].reset();
        lowCutFilters[channel].reset();
    }
    duckEnvelope = 0.0f;
    lfoPhase = 0.0f;
}

std::pair<float, float> DelayEngine::delayTimesMs (const DelaySettings& settings) noexcept
{
    float left = settings.timeLMs;
    float right = settings.timeRMs;

    if (settings.sync)
    {
        const auto msPerBeat = 60000.0 / juce::jmax (settings.bpm, 20.0);
        left = (float) (SyncDivisions::beats (settings.divisionL) * msPerBeat);
        right = (float) (SyncDivisions::beats (settings.divisionR) * msPerBeat);
    }

    if (settings.linkTimes)
        right = left;

    const auto clampTime = [] (float ms) { return juce::jmax (1.0f, juce::jmin (ms, 2500.0f)); };
    return { clampTime (left), clampTime (right) };
}

void DelayEngine::setCutoffs (float highCut, float lowCut) noexcept
{
    // The filters recompute their coefficients (a tan) on every call, so only
    // a cut-off that moved is handed on.
    if (highCut != appliedHighCut)
    {
        highCutFilters[0].setCutoffFrequency (highCut);
        highCutFilters[1].setCutoffFrequency (highCut);
        appliedHighCut = highCut;
    }
    if (lowCut != appliedLowCut)
    {
        lowCutFilters[0].setCutoffFrequency (lowCut);
        lowCutFilters[1].setCutoffFrequency (lowCut);
        appliedLowCut = lowCut;
    }
}

void DelayEngine::process (float* const* channels, int numChannels, int numSamples, const DelaySettings& settings) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    const auto [msL, msR] = delayTimesMs (settings);
    const auto rate = (float) sampleRate;

    inputGain.setTargetValue (decibelsToGain (settings.inGainDb));
    outputGain.setTargetValue (decibelsToGain (settings.outGainDb));
    delaySamplesL.setTargetValue (msL * 0.001f * rate);
    delaySamplesR.setTargetValue (msR * 0.001f * rate);
    feedbackGain.setTargetValue (settings.feedback);
    crossfeedAmount.setTargetValue (settings.crossfeed);
    lowCutHz.setTargetValue (settings.lowCutHz);
    highCutHz.setTargetValue (settings.highCutHz);
    modRateHz.setTargetValue (settings.modRateHz);
    modDepthAmount.setTargetValue (settings.modDepth);
    driveAmount.setTargetValue (settings.drive);
    widthAmount.setTargetValue (settings.width);
    duckingAmount.setTargetValue (settings.ducking);
    mixAmount.setTargetValue (settings.mix);

    display.delayMsL.store (msL, std::memory_order_release);
    display.delayMsR.store (msR, std::memory_order_release);
    display.feedback.store (settings.feedback, std::memory_order_release);
    display.crossfeed.store (settings.crossfeed, std::memory_order_release);
    display.modDepth.store (settings.modDepth, std::memory_order_release);

    if (numChannels <= 0)
        return;

    float* left = channels[0];
    float* right = numChannels > 1 ? channels[1] : channels[0];
    const auto maxRead = (float) (int) (sampleRate * maximumReadSeconds);

    float inputPeakL = 0.0f, inputPeakR = 0.0f, wetPeakL = 0.0f, wetPeakR = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto inGain = inputGain.getNextValue();
        const auto outGain = outputGain.getNextValue();
        const auto feedback = feedbackGain.getNextValue();
        const auto crossfeed = crossfeedAmount.getNextValue();
        const auto mix = mixAmount.getNextValue();
        const auto drive = driveAmount.getNextValue();
        const auto width = widthAmount.getNextValue();
        const auto ducking = duckingAmount.getNextValue();
        const auto lowCut = lowCutHz.getNextValue();
        const auto highCut = highCutHz.getNextValue();
        const auto modRate = modRateHz.getNextValue();
        const auto modDepth = modDepthAmount.getNextValue();
        const auto delayL = delaySamplesL.getNextValue();
        const auto delayR = delaySamplesR.getNextValue();

        setCutoffs (juce::jlimit (200.0f, highCutCeiling, highCut), juce::jlimit (20.0f, lowCutCeiling, lowCut));

        lfoPhase += modRate / rate;
        if (lfoPhase >= 1.0f)
            lfoPhase -= 1.0f;
        // The right channel's sine runs a quarter cycle ahead: its cosine.
        float lfoSine, lfoCosine;
        ::sincosf (twoPi * lfoPhase, &lfoSine, &lfoCosine);
        const auto depthSamples = modDepth * 0.012f * rate;
        const auto modL = depthSamples * lfoSine;
        const auto modR = depthSamples * lfoCosine;

        const auto xL = left[i];
        const auto xR = right[i];
        const auto inL = inGain * xL;
        const auto inR = inGain * xR;
        inputPeakL = juce::jmax (inputPeakL, std::abs (inL));
        inputPeakR = juce::jmax (inputPeakR, std::abs (inR));

        const auto detected = juce::jmax (std::abs (inL), std::abs (inR));
        const auto coefficient = detected > duckEnvelope ? duckAttack : duckRelease;
        duckEnvelope = detected + coefficient * (duckEnvelope - detected);

        const auto positionL = juce::jmax (2.0f, juce::jmin (delayL + modL, maxRead));
        const auto positionR = juce::jmax (2.0f, juce::jmin (delayR + modR, maxRead));
        auto dL = delayLines[0].popSample (0, positionL, true);
        auto dR = delayLines[1].popSample (0, positionR, true);

        dL = highCutFilters[0].processSample (0, dL);
        dR = highCutFilters[1].processSample (0, dR);
        dL = lowCutFilters[0].processSample (0, dL);
        dR = lowCutFilters[1].processSample (0, dR);

        if (drive > 0.0001f)
        {
            const auto k = 1.0f + 4.0f * drive;
            if (k != appliedDriveK)
            {
                driveNormaliser = 1.0f / std::tanh (k);
                appliedDriveK = k;
            }
            dL = std::tanh (k * dL) * driveNormaliser;
            dR = std::tanh (k * dR) * driveNormaliser;
        }

        const auto own = 1.0f - crossfeed;
        delayLines[0].pushSample (0, limitLoop (inL + feedback * (own * dL + crossfeed * dR)));
        delayLines[1].pushSample (0, limitLoop (inR + feedback * (own * dR + crossfeed * dL)));

        const auto mid = (dL + dR) * 0.5f;
        const auto side = (dL - dR) * 0.5f;
        const auto duckGain = 1.0f - ducking * juce::jlimit (0.0f, 1.0f, 4.0f * duckEnvelope);
        const auto wetL = (mid + width * side) * duckGain;
        const auto wetR = (mid - width * side) * duckGain;
        wetPeakL = juce::jmax (wetPeakL, std::abs (wetL));
        wetPeakR = juce::jmax (wetPeakR, std::abs (wetR));

        if (mix != appliedMix)
        {
            const auto theta = mix * juce::MathConstants<float>::halfPi;
            dryGain = std::cos (theta);
            wetGain = std::sin (theta);
            appliedMix = mix;
        }

        left[i] = outGain * (xL * dryGain + wetL * wetGain);
        right[i] = outGain * (xR * dryGain + wetR * wetGain);
    }

    const auto blend = [] (std::atomic<float>& level, float peak)
    {
        level.store (0.6f * level.load (std::memory_order_relaxed) + 0.4f * peak, std::memory_order_release);
    };
    blend (display.inputLevelL, inputPeakL);
    blend (display.inputLevelR, inputPeakR);
    blend (display.wetLevelL, wetPeakL);
    blend (display.wetLevelR, wetPeakR);
    display.lfoPhase.store (lfoPhase, std::memory_order_release);
}
