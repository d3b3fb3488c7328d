#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

/** The display in the middle of LO-1's editor: an oscilloscope of the last
    2048 output samples with a flash at each new note, a 64-band spectrum from
    25 Hz to 2200 Hz and an output meter with peak hold.

    Message thread only: the editor's timer pushes samples and triggers, the
    scope's own 22 ms timer computes the spectrum and the meter and repaints. */
class BassScope : public juce::Component, private juce::Timer
{
public:
    static constexpr int ringSize = 2048;
    static constexpr int numBands = 64;

    BassScope();
    ~BassScope() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void setSampleRate (double newSampleRate) { sampleRate = newSampleRate; }
    double getSampleRate() const noexcept { return sampleRate; }
    void pushSamples (const float* samples, int count);
    void notifyTriggered();

    /** One tick of the scope's timer: spectrum, meter ballistics, flash fade, repaint. */
    void tick();

    /** The FFT bins [first, end) a band reads at the current sample rate. */
    std::pair<int, int> bandBins (int band) const noexcept;
    /** A band's bar height as a fraction of the spectrum's height. */
    float bandLevel (int band) const noexcept;

    float getLevelDb() const noexcept { return levelDb; }
    float getHoldDb() const noexcept { return holdDb; }
    float getFlash() const;

private:
    void timerCallback() override { tick(); }

    juce::dsp::FFT fft { 11 };
    juce::dsp::WindowingFunction<float> window { (size_t) ringSize, juce::dsp::WindowingFunction<float>::hann, true };

    juce::CriticalSection lock;
    std::array<float, ringSize> waveRing {};
    int waveWritePos = 0;
    std::array<float, ringSize> fftFifo {};
    int fifoWritePos = 0;
    int fifoCount = 0;
    std::atomic<bool> fftReady { false };
    std::array<float, ringSize / 2> smoothedSpectrum {};
    float peakLevel = 0.0f;
    float levelDb = -60.0f, holdDb = -60.0f, holdTime = 0.0f;
    float flash = 0.0f;
    double sampleRate = 48000.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BassScope)
};
