/*
 * Reduces rendered audio, held as plain float vectors, to a single number or a yes or no that a
 * test can assert on. The functions are independent and keep no state. Level and silence are read
 * from the samples directly, while the two frequency measures apply a Hann window first: one scans
 * a given range in 1 Hz steps, the other averages over an FFT spectrum.
 */
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

/** Measurements of rendered audio the plug-in tests assert on: level,
    silence, frequency and spectral centroid. */
namespace DrumRender
{
    /* Covers begin up to but not including end, with end cut to the vector's size; an empty range
       gives 0 and avoids a division by zero. For {3, 4} the result is sqrt (25 / 2), about 3.54. */
    inline double rms (const std::vector<float>& samples, size_t begin = 0, size_t end = SIZE_MAX)
    {
        end = std::min (end, samples.size());
        double sum = 0.0;
        for (auto i = begin; i < end; ++i)
            sum += (double) samples[i] * samples[i];
        return end > begin ? std::sqrt (sum / (double) (end - begin)) : 0.0;
    }

    /* A NaN never wins the comparison, so it does not show in the result; allFinite is the check
       for that. */
    inline float peak (const std::vector<float>& samples)
    {
        float largest = 0.0f;
        for (auto sample : samples)
            largest = std::max (largest, std::abs (sample));
        return largest;
    }

    /** Index of the first sample from which on everything is exactly zero (size when none). */
    inline size_t silentFrom (const std::vector<float>& samples)
    {
        auto index = samples.size();
        while (index > 0 && samples[index - 1] == 0.0f)
            --index;
        return index;
    }

    /** The frequency in [low, high] (1 Hz steps) with the largest Hann-windowed DFT magnitude. */
    inline double dominantFrequency (const std::vector<float>& samples, size_t begin, size_t length, double sampleRate,
                                     double low, double high)
    {
        /* Starting below any magnitude lets the first frequency win, so silence returns low. Ties
           keep the lower frequency. */
        double best = low, bestMagnitude = -1.0;
        for (auto frequency = low; frequency <= high; frequency += 1.0)
        {
            double re = 0.0, im = 0.0;
            for (size_t i = 0; i < length && begin + i < samples.size(); ++i)
            {
                const auto window = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (double) length);
                const auto angle = 2.0 * juce::MathConstants<double>::pi * frequency * (double) i / sampleRate;
                re += window * samples[begin + i] * std::cos (angle);
                im -= window * samples[begin + i] * std::sin (angle);
            }
            const auto magnitude = re * re + im * im;
            if (magnitude > bestMagnitude)
            {
                bestMagnitude = magnitude;
                best = frequency;
            }
        }
        return best;
    }

    /** Power-weighted mean frequency of a 4096-point spectrum from `begin`. */
    inline double spectralCentroid (const std::vector<float>& samples, size_t begin, double sampleRate)
    {
        constexpr int order = 12, size = 1 << order;
        juce::dsp::FFT fft (order);
        /* The transform needs room for twice its size; where the samples run out, the input stays
           zero. */
        std::vector<float> data (2 * size, 0.0f);
        for (int i = 0; i < size && begin + (size_t) i < samples.size(); ++i)
            data[(size_t) i] = samples[begin + (size_t) i] * (0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / size));
        fft.performFrequencyOnlyForwardTransform (data.data());

        double weighted = 0.0, total = 0.0;
        /* Bin 0 is left out so a constant offset does not pull the mean down. At 44100 Hz a bin is
           about 10.8 Hz wide, so bin 93 counts as about 1001 Hz. */
        for (int bin = 1; bin < size / 2; ++bin)
        {
            const auto power = (double) data[(size_t) bin] * data[(size_t) bin];
            weighted += power * bin * sampleRate / size;
            total += power;
        }
        return total > 0.0 ? weighted / total : 0.0;
    }

    inline bool allFinite (const std::vector<float>& samples)
    {
        for (auto sample : samples)
            if (! std::isfinite (sample))
                return false;
        return true;
    }

    inline constexpr double sampleRates[] { 22050.0, 44100.0, 48000.0, 96000.0 };
}
