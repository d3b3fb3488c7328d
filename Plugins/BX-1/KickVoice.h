#pragma once

#include <juce_core/juce_core.h>

/** One synthesized kick hit, mono: a body oscillator blending sine to
    triangle whose pitch falls to the tuned pitch, a sub sine an octave
    below, a low-passed noise click, a short punch boost, tanh drive and a
    tilt around 700 Hz. A trigger restarts the hit at once.

    Single-threaded: the processor's voice belongs to the audio thread, the
    display's to the message thread. Nothing allocates. */
class KickVoice
{
public:
    /** One hit's settings; clickDecay has no parameter, gain is linear. */
    struct Params
    {
        float tune = 50.0f, pitchAmt = 36.0f, pitchTime = 35.0f, bodyDecay = 500.0f, bodyShape = 0.0f,
              clickLevel = 0.35f, clickTone = 2200.0f, clickDecay = 6.0f, subLevel = 0.45f, drive = 0.2f,
              punch = 0.3f, tone = 0.0f, gain = 1.0f;
    };

    KickVoice();

    void trigger (const Params&, float newVelocity) noexcept;
    /** The next sample; exactly 0 while idle. */
    float renderSample() noexcept;
    /** Silences the voice; coefficients, settings and the noise generator stay. */
    void reset() noexcept;
    /** Takes the host's sample rate and silences the voice. */
    void prepare (double newSampleRate) noexcept { sampleRate = newSampleRate; reset(); }
    /** A whole hit from the start at the current sample rate. */
    void renderShot (float* out, int numSamples, const Params&, float newVelocity) noexcept;

    bool isActive() const noexcept { return active; }
    void setSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    Params params;
    double sampleRate = 44100.0;

private:
    bool active = false;
    float velocity = 1.0f;
    float bodyEnv = 0, pitchEnv = 0, clickEnv = 0, punchEnv = 0;
    float bodyCoef = 0, pitchCoef = 0, clickCoef = 0, punchCoef = 0;
    float bodyPhase = 0, subPhase = 0;
    float clickLpState = 0, clickLpCoef = 0;
    float toneLpState = 0, toneLpCoef = 0;
    juce::Random random { 1 };
};
