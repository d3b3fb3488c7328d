#pragma once

#include "VelourPitchShifter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The animated display of the TN-1 editor: an input wave and a wave scaled
    by the pitch ratio, the shift as a number with its interval name, a
    five-octave keyboard with middle C and the shifted note lit, and rising
    particles whose rate follows the feedback. Reads the engine's published
    values; never writes to it; takes no mouse input. Message thread only. */
class PitchVisualizer : public juce::Component, private juce::Timer
{
public:
    explicit PitchVisualizer (VelourPitchShifter& engine);
    ~PitchVisualizer() override;

    void paint (juce::Graphics&) override;

    /** One animation step of 1/60 s; called by the 16 ms timer (public for tests). */
    void timerCallback() override;

    /** "+ PERFECT 5th", "- OCTAVE", "+ 1OCT + PERFECT 5th", "+ 2 OCTAVES" or "UNISON". */
    static juce::String describeInterval (float semitones);

    /** The number shown for a shift: "0", "+12", "-7" (and "+0" just above 0.05). */
    static juce::String formatSemitones (float semitones);

    /** The MIDI note lit as the shifted note (C4 = 60 unshifted, C2 at the bottom). */
    static int targetNote (float semitones);

    /** The top-right line: "x1.000   91.9955 ms grain". */
    static juce::String formatReadout (float shiftSemitones, int windowSamples, double sampleRate);

    static void highlightKey (juce::Graphics&, juce::Rectangle<float> key, bool isBlack, juce::Colour, float intensity);

    struct Particle
    {
        float x = 0.0f, y = 0.0f, vx = 0.0f, vy = 0.0f;
        float life = 0.0f, maxLife = 1.0f, size = 2.0f;
    };

    /** The most particles a tick may still owe; the ring holds no more anyway. */
    static constexpr float maximumSpawnCredit = 64.0f;

    int countLiveParticles() const noexcept;
    float getSpawnCredit() const noexcept { return spawnCredit; }
    float getDisplayedSemitones() const noexcept { return displayedSemitones; }

private:
    void spawnParticle();

    VelourPitchShifter& engine;
    std::array<Particle, 64> particles;
    int nextParticle = 0;
    float spawnCredit = 0.0f;
    float smoothedInput = 0.0f;
    float smoothedOutput = 0.0f;
    float wavePhase = 0.0f;
    float displayedSemitones = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchVisualizer)
};
