/*
 * Turns each input sample into a drive, filter and mix result, moving the cutoff anew every
 * sample. prepare() clears all running state and must come before process(), which takes the
 * settings once per block and ramps drive, mix and output towards them. LFO phase, follower level
 * and filter memory carry over between blocks, so the result doesn't restart at block borders.
 */
#include "SW1FilterEngine.h"

#include <cmath>

namespace
{
    // Sweep ranges at full depth or amount. An LFO value of 1 at depth 1 adds 36 semitones, a
    // factor of 8, taking 500 Hz to 4000 Hz.
    constexpr float lfoSemitones = 36.0f, envelopeSemitones = 48.0f;

    float gainOf (float decibels) { return juce::Decibels::decibelsToGain (decibels); }
}

SW1FilterEngine::SW1FilterEngine() = default;

void SW1FilterEngine::prepare (double newSampleRate, int numChannels, const Settings& settings)
{
    sampleRate = newSampleRate;
    // The stages are fed single samples, so 512 doesn't limit the block length. The channel count
    // does matter: process() must not be given more channels than were prepared here, as each has
    // its own filter memory.
    const juce::dsp::ProcessSpec spec { sampleRate, 512, (juce::uint32) juce::jmax (1, numChannels) };
    for (auto* stage : { &stage1, &stage2 })
    {
        stage->prepare (spec);
        stage->reset();
    }

    // Ramps last 20 ms, 960 samples at 48 kHz. The current values are then set directly, so
    // playback starts without a fade.
    for (auto* smoother : { &mixSmoothed, &outputGainSmoothed, &driveGainSmoothed })
        smoother->reset ((int) std::floor (0.02 * sampleRate));
    mixSmoothed.setCurrentAndTargetValue (settings.mix);
    outputGainSmoothed.setCurrentAndTargetValue (gainOf (settings.outputDb));
    driveGainSmoothed.setCurrentAndTargetValue (gainOf (settings.driveDb));

    envelopeState = 0.0f;
    lfoPhase = 0.0;
    // Starting at a full period makes the first sample-and-hold call draw a value at once.
    sampleHoldPhase = 1.0;
    sampleHoldValue = 0.0f;
    // Forces both coefficients to be computed again: they depend on the sample rate, which may
    // have changed while the times did not.
    lastAttackMs = lastReleaseMs = -1.0f;
    updateFollowerCoefficients (settings.envAttackMs, settings.envReleaseMs);
}

void SW1FilterEngine::updateFollowerCoefficients (float attackMs, float releaseMs) noexcept
{
    const auto rate = (float) sampleRate;
    if (! juce::approximatelyEqual (attackMs, lastAttackMs))
    {
        // One-pole decay per sample: 8 ms at 48 kHz is 384 samples, giving exp(-1/384), about
        // 0.9974. The exponential is recomputed only when the time changes.
        attackCoeff = std::exp (-1.0f / (attackMs / 1000.0f * rate));
        lastAttackMs = attackMs;
    }
    if (! juce::approximatelyEqual (releaseMs, lastReleaseMs))
    {
        releaseCoeff = std::exp (-1.0f / (releaseMs / 1000.0f * rate));
        lastReleaseMs = releaseMs;
    }
}

// Returns a value from -1 to 1 for the current phase, which process() advances afterwards. An
// unknown shape gives 0, so the cutoff stands still.
float SW1FilterEngine::nextShapeValue (int shape, double increment) noexcept
{
    const auto p = (float) lfoPhase;
    switch (shape)
    {
        case sine:      return std::sin (6.2831855f * p);
        case triangle:  return 4.0f * std::abs (p - 0.5f) - 1.0f;
        case sawUp:     return 2.0f * p - 1.0f;
        case sawDown:   return 1.0f - 2.0f * p;
        case square:    return p < 0.5f ? 1.0f : -1.0f;
        case sampleAndHold:
            // This shape keeps its own phase, which moves only while it is selected, and holds its
            // value until a period has passed.
            sampleHoldPhase += increment;
            if (sampleHoldPhase >= 1.0)
            {
                sampleHoldPhase = std::fmod (sampleHoldPhase, 1.0);
                sampleHoldValue = 2.0f * random.nextFloat() - 1.0f;
            }
            return sampleHoldValue;
        default:        return 0.0f;
    }
}

SW1FilterEngine::Display SW1FilterEngine::process (float* const* channels, int numChannels, int numSamples, const Settings& settings) noexcept
{
    updateFollowerCoefficients (settings.envAttackMs, settings.envReleaseMs);
    mixSmoothed.setTargetValue (settings.mix);
    outputGainSmoothed.setTargetValue (gainOf (settings.outputDb));
    driveGainSmoothed.setTargetValue (gainOf (settings.driveDb));

    const auto mode = settings.filterType;
    const auto twoStages = settings.slope == 1;
    const auto q = qForResonance (settings.resonance);
    const auto stageType = mode == bandPass || mode == notch ? juce::dsp::StateVariableTPTFilterType::bandpass
                         : mode == highPass                  ? juce::dsp::StateVariableTPTFilterType::highpass
                                                             : juce::dsp::StateVariableTPTFilterType::lowpass;
    const auto usesBandPass = stageType == juce::dsp::StateVariableTPTFilterType::bandpass;
    // The state-variable band pass peaks at Q; each stage is brought to a unity
    // peak, so "Band Pass" keeps its level and "Notch" nulls at the centre.
    const auto stageGain = usesBandPass ? 1.0f / q : 1.0f;
    for (auto* stage : { &stage1, &stage2 })
    {
        stage->setType (stageType);
        stage->setResonance (q);
    }

    const auto increment = (double) settings.lfoRateHz / sampleRate;
    // The filter needs a cutoff below half the sample rate; this caps it at 21600 Hz for 48 kHz.
    const auto upperLimit = (float) (0.45 * sampleRate);
    const auto* left = numChannels > 0 ? channels[0] : nullptr;
    const auto* right = numChannels > 1 ? channels[1] : left;

    Display display { juce::jlimit (20.0f, upperLimit, settings.cutoffHz), envelopeState, 0.0f };

    for (int n = 0; n < numSamples; ++n)
    {
        // Must be read before the channel loop overwrites sample n. In mono, right is the same
        // pointer as left.
        const auto peak = left != nullptr ? juce::jmax (std::abs (left[n]), std::abs (right[n])) : 0.0f;
        const auto coefficient = peak > envelopeState ? attackCoeff : releaseCoeff;
        envelopeState = peak + coefficient * (envelopeState - peak);
        // The square root lifts quiet levels, so 0.25 becomes 0.5.
        const auto envelope = juce::jmin (1.0f, std::sqrt (envelopeState));

        const auto shapeValue = nextShapeValue (settings.lfoShape, increment);
        lfoPhase += increment;
        if (lfoPhase >= 1.0)
            lfoPhase -= 1.0;
        const auto lfo = shapeValue * settings.lfoDepth;

        // Adding in semitones makes both sweeps multiply the cutoff: -18 from the LFO and +24 from
        // the envelope give 6, so 1000 Hz becomes about 1414 Hz.
        const auto semitones = lfo * lfoSemitones + envelope * settings.envAmount * envelopeSemitones;
        auto cutoff = settings.cutoffHz * std::exp2 (semitones / 12.0f);
        cutoff = cutoff < 20.0f ? 20.0f : juce::jmin (cutoff, upperLimit);

        stage1.setCutoffFrequency (cutoff);
        if (twoStages)
            stage2.setCutoffFrequency (cutoff);

        // Each smoother steps once per sample, outside the channel loop, so all channels share one
        // gain and ramps keep their length.
        const auto drive = driveGainSmoothed.getNextValue();
        const auto mix = mixSmoothed.getNextValue();
        const auto gain = outputGainSmoothed.getNextValue();
        // Applies to the wet signal alone: a drive gain of 4 halves it, and gains below 1 are left
        // as they are.
        const auto compensation = 1.0f / std::sqrt (juce::jmax (drive, 1.0f));

        for (int c = 0; c < numChannels; ++c)
        {
            auto& sample = channels[c][n];
            const auto dry = sample;
            const auto driven = std::tanh (drive * dry);
            auto y = stage1.processSample (c, driven) * stageGain;
            if (twoStages)
                y = stage2.processSample (c, y) * stageGain;
            // The notch subtracts from the driven signal, because that is what the filter
            // received; using the dry one would leave a residue at the centre.
            const auto wet = mode == notch ? driven - y : y;
            sample = (dry * (1.0f - mix) + mix * (compensation * wet)) * gain;
        }

        display = { cutoff, envelope, lfo };
    }

    // An empty block moves neither the LFO nor the follower.
    if (numSamples == 0)
        display = { settings.cutoffHz, envelopeState, 0.0f };

    return display;
}
