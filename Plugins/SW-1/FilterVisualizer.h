#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SW1AudioProcessor;

/** SW-1's response display: the filter's magnitude at the end of the last
    block on a 20 Hz..20 kHz, -36..+18 dB plot, the cutoff marker and value,
    and the envelope and LFO meters. Repaints every 33 ms from the six
    values the processor publishes. Message thread only. */
class FilterVisualizer : public juce::Component, private juce::Timer
{
public:
    explicit FilterVisualizer (SW1AudioProcessor&);
    ~FilterVisualizer() override;

    void paint (juce::Graphics&) override;
    void resized() override {}

    /** The drawn magnitude in dB at a frequency (doubled at 24 dB/oct). */
    static float magnitudeDb (float frequency, float cutoff, float resonance, int filterType, int slope);
    /** "1.00 kHz" from 1000 Hz on, "440 Hz" below (at most six digits, no trailing zeros). */
    static juce::String cutoffText (float cutoff);

private:
    void timerCallback() override { repaint(); }

    SW1AudioProcessor& processor;
};
