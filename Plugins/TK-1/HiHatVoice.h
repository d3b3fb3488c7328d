#pragma once

#include <juce_core/juce_core.h>

/** One synthesized stereo hi-hat hit: six detuned square partials at
    inharmonic ratios, band-passed noise ("Air"), a short noise click, a
    high-pass and a shimmer band-pass per channel, a blend of a short and a
    long decay ("Hold"), tanh drive, a tone tilt around 1.5 kHz and mid/side
    width. A trigger restarts the hit at once; the settings of a hit are
    frozen at its trigger.

    Single-threaded: the processor's voice belongs to the audio thread, the
    editor's preview voice to the message thread. Nothing allocates. */
class HiHatVoice
{
public:
    /** One hit's settings, in parameter order; outputGain is linear. */
    struct Params
    {
        float tune = 800.0f, metal = 0.85f, harmonics = 1.0f, hpCut = 6500.0f, bpCut = 9000.0f, shimmerQ = 4.0f,
              decay = 90.0f, hold = 0.0f, noise = 0.55f, color = 7000.0f, drive = 0.2f, tone = 0.0f,
              width = 0.55f, outputGain = 1.0f;
    };

    /** Direct form I biquad with coefficients normalised by a0. */
    struct Biquad
    {
        float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;

        float process (float x) noexcept
        {
            const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1; x1 = x; y2 = y1; y1 = y;
            return y;
        }
        void clearState() noexcept { x1 = x2 = y1 = y2 = 0.0f; }
        void setHighPass (float frequency, float sampleRate, float alphaDivisor) noexcept;
        void setBandPass (float frequency, float sampleRate, float alphaDivisor) noexcept;
    };

    HiHatVoice();

    void prepare (double newSampleRate) noexcept;
    /** Silences the voice; coefficients, settings and the noise generator stay. */
    void reset() noexcept;
    void trigger (const Params&, float velocity) noexcept;
    /** The next stereo frame; exact zeros while idle. */
    void renderStereo (float& left, float& right) noexcept;

    bool isActive() const noexcept { return active; }
    double getSampleRate() const noexcept { return sampleRate; }
    /** For reproducible renders in tests; the plug-in seeds randomly. */
    void setSeed (juce::int64 seed) noexcept { rng.setSeed (seed); }

private:
    float nextNoise() noexcept { return 2.0f * rng.nextFloat() - 1.0f; }

    Params params;
    double sampleRate = 44100.0;
    bool active = false;
    float velocity = 1.0f;
    float envShort = 0, envLong = 0, clickEnv = 0;
    float envShortCoef = 0, envLongCoef = 0, clickCoef = 0;
    float phaseL[6] {}, phaseR[6] {};
    float incrementL[6] {}, incrementR[6] {};
    Biquad hpL, hpR, bandL, bandR, colorBand, clickBand;
    float toneLowL = 0, toneLowR = 0, toneCoef = 0;
    juce::Random rng;
};
