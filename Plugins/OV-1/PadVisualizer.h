#pragma once

#include "VelourPadSynth.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The "PAD FIELD" display at the top of OV-1's editor: pulsing motes, wave
    lines that swing with the output level and bend where notes sound, one orb
    per sounding voice, the output meters and an LFO dial, all coloured by the
    pad character and the brightness.

    Message thread only; it reads the engine's display feeds (relaxed atomics)
    and never writes to the engine. */
class PadVisualizer : public juce::Component, private juce::Timer
{
public:
    /** Random draws for the motes and waves come from the given generator. */
    PadVisualizer (const VelourPadSynth&, juce::Random& arrangement);
    explicit PadVisualizer (const VelourPadSynth&);
    ~PadVisualizer() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** One 22 ms step of the animation (the timer's callback). */
    void tick();

    /** The current character's base colour moved towards white by the brightness. */
    juce::Colour characterColour (float brightness) const;
    static juce::String characterName (int character);

    struct Mote { float x, y, size, speed, phase; };
    struct Wave { float phase, speed, amplitude, frequency, offset; };
    struct VoiceMarker
    {
        float position = 0.5f, target = 0.5f, hue = 0.5f, phase = 0.0f, level = 0.0f;
        bool active = false;
    };

    std::array<Mote, 90> motes;
    std::array<Wave, 8> waves;
    float lfoDialPhase = 0.0f, outputGlow = 0.0f, meterLeft = 0.0f, meterRight = 0.0f;
    std::array<VoiceMarker, VelourPadSynth::numVoices> voiceMarkers;

    /** Sounding voices (stage not idle). */
    int countSoundingVoices() const noexcept;

private:
    void timerCallback() override { tick(); }
    void drawLevelBars (juce::Graphics&, juce::Colour colour) const;

    const VelourPadSynth& synth;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadVisualizer)
};
