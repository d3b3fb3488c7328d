#pragma once

#include "ui/patch/SpectrumBars.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

/** The live spectrum of one device input channel: 128 bars on a logarithmic
    axis from 20 Hz to 20 kHz, -80 to 0 dB, smoothed, with falling peak marks
    and a labelled grid.

    The audio callback pushes samples (pushSample); when the queue is full and
    no block waits, the block goes into the first half of fftData and
    nextBlockReady is set. The 16 ms timer on the message thread transforms a
    waiting block in place and clears the flag: the flag is the hand-over, so
    the two threads never touch fftData at once. */
class SpectrumAnalyzer : public juce::Component, public juce::Timer
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;

    SpectrumAnalyzer();
    ~SpectrumAnalyzer() override;

    /** Always 128 bars, whatever is asked (existing levels are kept). */
    void setNumberOfBars (int);

    /** Audio thread; allocates nothing. */
    void pushSample (float sample) noexcept;

    /** A waiting block: transform and update the bars; otherwise let peaks fall. */
    void timerCallback() override;

    void paint (juce::Graphics& g) override;
    void resized() override { repaint(); }

    bool isBlockWaiting() const noexcept { return nextBlockReady.load (std::memory_order_acquire); }
    const SpectrumBars& getBars() const noexcept { return bars; }
    SpectrumBars& getBars() noexcept { return bars; }

    std::atomic<int> channel { 0 };  // the device input channel analysed

    static constexpr juce::uint32 backgroundColour = 0xff1a0f0a, barColourLow = 0xffff8c00, barColourMid = 0xffffa500,
                                  barColourHigh = 0xffffd700, peakColour = 0xffffffff, gridColour = 0xff402a1a,
                                  textColour = 0xffcc8844, glowColour = 0x4cff8c00;

private:
    void paintGrid (juce::Graphics& g, int w, int h) const;
    void paintBars (juce::Graphics& g, int w, int h) const;

    juce::dsp::FFT fft { fftOrder };
    juce::dsp::WindowingFunction<float> window { (size_t) fftSize, juce::dsp::WindowingFunction<float>::hann, true };
    std::array<float, fftSize> fifo {};
    std::array<float, 2 * fftSize> fftData {};
    int fifoIndex = 0;  // audio thread only
    std::atomic<bool> nextBlockReady { false };
    SpectrumBars bars { 64 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyzer)
};
