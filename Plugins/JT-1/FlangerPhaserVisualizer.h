#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FlangerPhaserEngine;

/** JT-1's response display: the modelled magnitude response of each
    channel (comb and all-pass models at the delay and all-pass frequency
    last used), its deepest notches, the two LFO traces, the mode and a
    status line. Repaints on its timer from the engine's published values;
    message thread only. */
class FlangerPhaserVisualizer : public juce::Component, private juce::Timer
{
public:
    explicit FlangerPhaserVisualizer (const FlangerPhaserEngine&);
    ~FlangerPhaserVisualizer() override;

    void paint (juce::Graphics&) override;
    void resized() override {}

    void startRepainting (int periodMs) { startTimer (periodMs); }

    /** The modelled level in dB at a frequency for channel 0 or 1 (never below -80). */
    float responseDb (float frequency, int channel) const;
    juce::String statusText() const;

private:
    void timerCallback() override { repaint(); }

    const FlangerPhaserEngine& engine;
};
