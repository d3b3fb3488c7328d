#pragma once

#include <juce_core/juce_core.h>

/** One synthesized snare hit, mono: a two-sine body falling in pitch,
    band-passed noise for the wires ("Sizzle", "Color", "Buzz", "Tail"), a
    short high-passed noise burst ("Snap"), tanh drive and a tilt around
    700 Hz. A trigger restarts the hit at once; its settings stay frozen.

    Single-threaded: the processor's voice belongs to the audio thread, the
    display's to the message thread. Nothing allocates. */
class SnareVoice
{
public:
    /** One hit's settings, in parameter order; gain is linear. */
    struct Params
    {
        float tune = 200.0f, pitchAmt = 8.0f, pitchTime = 12.0f, bodyDecay = 110.0f, bodyLevel = 0.65f,
              noiseLevel = 0.85f, noiseColor = 4500.0f, noiseDecay = 220.0f, buzzQ = 1.6f, snapLevel = 0.55f,
              drive = 0.18f, tone = 0.0f, gain = 1.0f;
    };

    SnareVoice();

    void trigger (const Params&, float newVelocity) noexcept;
    /** The next sample; exactly 0 while idle. */
    float renderSample() noexcept;
    /** Silences the voice; coefficients, settings and the noise generator stay. */
    void reset() noexcept;
    /** Takes the host's sample rate and silences the voice. */
    void prepare (double newSampleRate) noexcept { sampleRate = newSampleRate; reset(); }

    bool isActive() const noexcept { return active; }
    void setSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    Params params;
    double sampleRate = 44100.0;

private:
    bool active = false;
    float velocity = 1.0f;
    float bodyEnv = 0, pitchEnv = 0, noiseEnv = 0, snapEnv = 0;
    float bodyCoef = 0, pitchCoef = 0, noiseCoef = 0, snapCoef = 0;
    float phase1 = 0, phase2 = 0;
    float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    float snapLpCoef = 0.95f, snapLpState = 0;
    float toneLpState = 0, toneLpCoef = 0;
    float wiresScale = 0;
    juce::Random random;
};
