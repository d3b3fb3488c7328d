#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

/** LO-1's single monophonic voice: a last-note-priority note stack with
    legato glide, a tone-morphing main oscillator with a detuned twin, a sine
    sub one octave down, noise, a tanh drive, a four-pole ladder low-pass swept
    by its own envelope, an 800 Hz warmth tilt and the amplitude envelope.

    Everything runs on the audio thread except prepare() and reset(), which the
    processor calls while no block runs. Nothing here allocates after prepare(). */
class BassVoice
{
public:
    struct Params
    {
        float tone = 0.55f, drive = 0.3f, subLevel = 0.55f, noiseLevel = 0.02f;
        int octave = 0;
        float cutoff = 500.0f, resonance = 0.55f, envAmount = 0.65f, filterDecay = 280.0f;
        float ampAttack = 6.0f, ampSustain = 0.85f, ampRelease = 220.0f, glide = 60.0f;
        float warmth = 0.4f;
        float outputGain = 1.0f;   ///< linear factor
    };

    enum AmpStage { idle = 0, attack = 1, decayToSustain = 2, release = 3 };

    BassVoice();

    void prepare (double newSampleRate);
    void reset();
    void setParameters (const Params&);

    void noteOn (int note, float newVelocity);
    void noteOff (int note);
    void allNotesOff();

    /** Adds numSamples of the voice, from startSample on, to every channel. */
    void renderBlock (juce::AudioBuffer<float>&, int startSample, int numSamples);

    void setNoiseSeed (juce::int64 seed) { random.setSeed (seed); }
    void setNoiseSeedRandomly() { random.setSeedRandomly(); }

    // Read by tests and by nothing else on another thread.
    bool isGateOpen() const noexcept { return gate; }
    int getAmpStage() const noexcept { return ampStage; }
    float getAmpLevel() const noexcept { return ampLevel; }
    float getCurrentFrequency() const noexcept { return currentFreq; }
    float getTargetFrequency() const noexcept { return targetFreq; }
    float getVelocity() const noexcept { return velocity; }
    float getFilterEnvelope() const noexcept { return filterEnv; }
    int getNumHeldNotes() const noexcept { return numHeldNotes; }
    int getHeldNote (int index) const noexcept { return heldNotes[(size_t) index]; }

    /** 440 * 2^((note - 69) / 12) */
    static float noteToFrequency (int note) noexcept;

private:
    // The ladder's one-sample step (smoothers advanced once, then channel 0),
    // which the filter keeps protected.
    struct SampleLadder : juce::dsp::LadderFilter<float>
    {
        float step (float input) noexcept
        {
            updateSmoothers();
            return processSample (input, 0);
        }
    };

    void removeHeldNote (int note) noexcept;
    static float shapeAt (float phase, float increment, float tone) noexcept;

    Params params;
    double sampleRate = 44100.0;
    bool gate = false;
    float velocity = 1.0f;

    // Held notes, oldest first; each note at most once, so 128 entries always suffice.
    std::array<int, 128> heldNotes {};
    int numHeldNotes = 0;

    float currentFreq = 110.0f, targetFreq = 110.0f, glideCoeff = 0.0f;
    float phase = 0.0f, phase2 = 0.5f, subPhase = 0.0f;
    int ampStage = idle;
    float ampLevel = 0.0f, attackCoeff = 0.0f, releaseCoeff = 0.0f;
    float filterEnv = 0.0f, filterDecayCoeff = 0.0f;
    SampleLadder ladder;
    float warmthLowpass = 0.0f, warmthCoeff = 0.0f;
    juce::Random random;
};
