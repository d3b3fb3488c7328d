#pragma once

#include <juce_dsp/juce_dsp.h>

/** SW-1's audio path: a tanh drive into one or two state-variable stages
    (low pass, band pass, high pass or notch) whose cutoff an LFO with six
    shapes and an envelope follower on the dry input sweep sample by sample,
    level-compensated for the drive and mixed with the dry signal.

    prepare() runs while no block does; process() on the audio thread, with
    neither allocation nor lock. */
class SW1FilterEngine
{
public:
    enum FilterType { lowPass = 0, bandPass, highPass, notch };
    enum LfoShape { sine = 0, triangle, sawUp, sawDown, square, sampleAndHold };

    struct Settings
    {
        float cutoffHz = 1200.0f;
        float resonance = 0.3f;      ///< 0..1, Q 0.7071..14
        float driveDb = 0.0f;
        int filterType = lowPass;
        int slope = 1;               ///< 0: 12 dB/oct, 1: 24 dB/oct
        float lfoRateHz = 1.0f;
        float lfoDepth = 0.0f;       ///< 0..1, full depth sweeps three octaves either way
        int lfoShape = sine;
        float envAmount = 0.0f;      ///< -1..1, full amount sweeps four octaves
        float envAttackMs = 8.0f;
        float envReleaseMs = 200.0f;
        float mix = 1.0f;
        float outputDb = 0.0f;
    };

    /** What the display shows of the block's last sample. */
    struct Display
    {
        float cutoffHz = 1000.0f;
        float envelope = 0.0f;
        float lfo = 0.0f;
    };

    SW1FilterEngine();

    void prepare (double sampleRate, int numChannels, const Settings&);

    /** Filters the first numChannels channels in place; the follower listens
        to channels 0 and 1 as they were before processing. */
    Display process (float* const* channels, int numChannels, int numSamples, const Settings&) noexcept;

    static float qForResonance (float resonance) noexcept { return resonance * 13.2929f + 0.7071f; }

private:
    float nextShapeValue (int shape, double increment) noexcept;
    void updateFollowerCoefficients (float attackMs, float releaseMs) noexcept;

    juce::dsp::StateVariableTPTFilter<float> stage1, stage2;
    juce::SmoothedValue<float> mixSmoothed, outputGainSmoothed, driveGainSmoothed;
    double lfoPhase = 0.0;
    float sampleHoldValue = 0.0f;
    double sampleHoldPhase = 1.0;
    juce::Random random;
    float envelopeState = 0.0f;
    float attackCoeff = 0.0f, releaseCoeff = 0.0f;
    float lastAttackMs = -1.0f, lastReleaseMs = -1.0f;
    double sampleRate = 44100.0;
};
