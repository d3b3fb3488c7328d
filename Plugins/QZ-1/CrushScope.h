#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class QZ1AudioProcessor;

/** The oscilloscope of the QZ-1 editor: every 22 ms it copies the newest
    samples of the processor's input and output rings, aligns them on a
    rising zero crossing of the input, smooths them and draws both traces,
    the area between them, the quantiser's levels at low depths, a readout
    and a "BYPASSED" overlay. Message thread only. */
class CrushScope : public juce::Component, private juce::Timer
{
public:
    static constexpr int traceLength = 768;
    static constexpr int historyLength = 2048;

    explicit CrushScope (QZ1AudioProcessor&);
    ~CrushScope() override;

    void paint (juce::Graphics&) override;
    void resized() override {}

    /** One timer tick: copy, trigger, smooth, repaint. */
    void update();

    /** "8.00 bit  /  11025 Hz" for the readout. */
    static juce::String readoutText (float bits, float rateHz);

    /** The level lines drawn at a depth: none from 8.5 bits on. */
    static int levelLineCount (float bits);

    const std::array<float, traceLength>& getInputTrace() const noexcept { return inputTrace; }
    const std::array<float, traceLength>& getOutputTrace() const noexcept { return outputTrace; }

private:
    void timerCallback() override { update(); }

    QZ1AudioProcessor& processor;
    std::array<float, traceLength> inputTrace {}, outputTrace {};
};
