#pragma once

#include "ConvolutionEngine.h"
#include "HallScene.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

/** HOL-1's "CONVOLUTION FIELD": a hall with a source that swells with the
    input and rings spreading from it, above the impulse response in use (left
    channel's peak envelope up, right's down, its decay in dB, time labels and
    a playhead that sweeps the IR after each burst of input).

    Reads the engine's input level every 31 ms and never writes it; the editor
    hands it each rendered IR. Takes no mouse clicks. Message thread. */
class ConvolutionVisualizer : public juce::Component,
                              private juce::Timer
{
public:
    struct Ring
    {
        float age = 0.0f;        ///< seconds since it was spawned
        float life = 1.0f;       ///< seconds it stays visible
        float strength = 0.5f;   ///< 0.2 .. 1, scales its opacity
    };

    explicit ConvolutionVisualizer (ConvolutionEngine&);
    ~ConvolutionVisualizer() override;

    void paint (juce::Graphics&) override;
    void resized() override {}

    /** Reduces the IR to 720 peak bins per channel (a mono IR fills both) and
        keeps its length and description; an empty IR shows "Loading impulse response...". */
    void setImpulseResponse (const juce::AudioBuffer<float>& ir, double sampleRate, const juce::String& description);

    /** One animation step of 1/32 s with that input level; the timer runs it before repainting. */
    void advance (float inputLevel);

    static constexpr int numBins = 720;
    static constexpr int numRings = 28;
    /** Only the last 28 units of credit can show, and a credit grown over a long
        silence would no longer shrink when 1 is taken from it. */
    static constexpr float maximumSpawnCredit = (float) numRings;

    std::vector<float> getEnvelopeLeft() const;
    std::vector<float> getEnvelopeRight() const;
    float getIRLengthSeconds() const;
    juce::String getIRName() const;
    const std::array<Ring, numRings>& getRings() const noexcept { return rings; }
    float getSpawnCredit() const noexcept { return spawnAccumulator; }
    float getLevel() const noexcept { return level; }
    float getPlayhead() const noexcept { return playhead; }
    float getPeakHold() const noexcept { return peakHold; }

private:
    void timerCallback() override;
    void paintImpulseResponse (juce::Graphics&, float panelTop, float panelHeight, float width);

    ConvolutionEngine& engine;

    juce::CriticalSection dataLock;
    std::vector<float> envelopeLeft, envelopeRight;
    float irLengthSeconds = 0.0f;
    juce::String irName;

    std::array<Ring, numRings> rings {};
    int nextRing = 0;
    float spawnAccumulator = 0.0f;
    float level = 0.0f;
    float playhead = 0.0f;
    float peakHold = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolutionVisualizer)
};
