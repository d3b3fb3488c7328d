#pragma once

#include <vector>

/** The bars of the spectrum display and their arithmetic: where each bar
    reads the transform, how levels are smoothed and how peaks are held and
    fall back. Plain data on the message thread; the analyser feeds it. */
class SpectrumBars
{
public:
    static constexpr int numBins = 1024;  // the usable half of a 2048-point transform

    explicit SpectrumBars (int numberOfBars);

    /** Resizes to n bars (new ones at 0, existing ones kept). */
    void resize (int numberOfBars);
    int size() const noexcept { return (int) levels.size(); }

    /** The transform bin bar i reads: its frequency on the logarithmic scale
        mapped at sampleRate, limited to 0...1023. */
    int binForBar (int bar) const noexcept;

    /** The bar height 0...1 of a bin magnitude (the dB scale with its offset). */
    float normalisedLevel (float magnitude) const noexcept;

    /** One new transform (numBins magnitudes): smooths each bar towards its
        bin's level and raises peaks, which are then held. True when a bar or
        a peak moved by more than 0.001 (what a redraw could show). */
    bool addMagnitudes (const float* magnitudes);

    /** One step without a new block: held peaks count down, others fall by
        peakDecay when that moves them more than 0.001. True when one moved. */
    bool fallPeaks();

    float minFrequency = 20.0f, maxFrequency = 20000.0f;
    float minDecibels = -80.0f, maxDecibels = 0.0f;
    double sampleRate = 44100.0;   // the device's rate is not consulted
    float smoothing = 0.7f;
    float peakDecay = 0.95f;
    int peakHoldTicks = 30;

    std::vector<float> levels;
    std::vector<float> peaks;
    std::vector<int> peakHold;
};
