#pragma once

#include "VelourReverb.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** MZ-1's animated display: a stylised hall with a sound source whose size
    follows the input and elliptical wavefronts that fade over a lifetime tied
    to the decay time, above a plot of the ideal decay and the recent wet
    level of both channels. Reads four values of the engine every 33 ms and
    never writes them; takes no mouse clicks. Message thread. */
class ReverbVisualizer : public juce::Component,
                         private juce::Timer
{
public:
    struct Wavefront
    {
        float age = 0.0f;        ///< seconds of animation time
        float lifetime = 1.0f;   ///< seconds
        float brightness = 0.5f;
    };

    explicit ReverbVisualizer (VelourReverb& engine);

    void paint (juce::Graphics&) override;
    void resized() override {}

    /** One animation step of 1/30 s with the engine's current values; the
        timer runs it every 33 ms before repainting. */
    void advance (float inputLevel, float rt60Seconds, float wetLeft, float wetRight);

    static constexpr int numWavefronts = 32;
    static constexpr int historyLength = 256;
    /** More credit than the ring holds draws nothing more, and a credit that
        grew without bound would no longer shrink when 1 is taken from it. */
    static constexpr float maximumSpawnCredit = 64.0f;

    const std::array<Wavefront, numWavefronts>& getWavefronts() const noexcept { return wavefronts; }
    float getSpawnCredit() const noexcept { return spawnCredit; }
    float getEnergy() const noexcept { return energy; }
    /** Seconds of audio the decay plot spans for a decay time. */
    static float plotWindowSeconds (float rt60Seconds) noexcept;

private:
    void timerCallback() override;

    VelourReverb& reverb;
    std::array<Wavefront, numWavefronts> wavefronts {};
    int nextWavefront = 0;
    float spawnCredit = 0.0f;
    float energy = 0.0f;
    std::array<float, historyLength> historyLeft {}, historyRight {};
    int historyWrite = 0;
    float shownRt60 = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbVisualizer)
};
