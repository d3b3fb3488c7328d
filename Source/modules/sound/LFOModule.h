#pragma once

#include "graph/Module.h"

#include <random>

/** The "LFO" prefab: a low-frequency oscillator with six shapes (sine, triangle,
    saw up, saw down, square, sample-and-hold), a hard-sync trigger on "T" and a
    bipolar ("Bi") and unipolar ("Uni") value output, computed once per block.
    process() runs on the audio thread; triggers arrive on the sender's thread. */
class LFOModule : public Module
{
public:
    enum Shape
    {
        sine = 0,
        triangle,
        sawUp,
        sawDown,
        square,
        sampleAndHold
    };

    LFOModule (double sampleRate, int bufferSize);
    ~LFOModule() override;

    void paint (juce::Graphics& g) override;
    void eventReceived (Event* event) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override { return "Sound sources"; }
    juce::String getDescription() override;

    double getPhase() const noexcept { return phase; }
    float getHeldValue() const noexcept { return heldValue; }

private:
    void drawHeldValue();

    double phase = 0.0;
    float heldValue = 0.0f;
    bool hasHeldValue = false;

    // Seeded alike, so every LFO starts the same sample-and-hold sequence.
    std::mt19937 generator { 12648430u };
};
