#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

/** Measurements on rendered audio for the instrument tests: pitch from
    rising zero crossings, level, and one frequency's amplitude. */
namespace SignalMeasures
{
    /** Frequency from the rising zero crossings between the first and the last
        one in [start, start + length), interpolated between samples; 0 when
        fewer than two crossings. A DC offset is removed first. */
    inline double zeroCrossingFrequency (const float* samples, int start, int length, double sampleRate)
    {
        double mean = 0.0;
        for (int i = start; i < start + length; ++i)
            mean += samples[i];
        mean /= juce::jmax (1, length);

        double first = -1.0, last = -1.0;
        int crossings = 0;
        for (int i = start + 1; i < start + length; ++i)
        {
            const auto a = samples[i - 1] - mean, b = samples[i] - mean;
            if (a < 0.0 && b >= 0.0)
            {
                const auto at = (i - 1) + a / (a - b);
                if (first < 0.0)
                    first = at;
                last = at;
                ++crossings;
            }
        }
        return crossings < 2 ? 0.0 : (crossings - 1) * sampleRate / (last - first);
    }

    inline float rms (const float* samples, int start, int length)
    {
        double sum = 0.0;
        for (int i = start; i < start + length; ++i)
            sum += (double) samples[i] * samples[i];
        return (float) std::sqrt (sum / juce::jmax (1, length));
    }

    inline float peak (const float* samples, int start, int length)
    {
        float result = 0.0f;
        for (int i = start; i < start + length; ++i)
            result = juce::jmax (result, std::abs (samples[i]));
        return result;
    }

    /** Amplitude of one frequency over a whole number of its periods (Goertzel). */
    inline double amplitudeAt (const float* samples, int start, int length, double frequency, double sampleRate)
    {
        const auto omega = 2.0 * juce::MathConstants<double>::pi * frequency / sampleRate;
        double real = 0.0, imaginary = 0.0;
        for (int i = 0; i < length; ++i)
        {
            real += samples[start + i] * std::cos (omega * i);
            imaginary -= samples[start + i] * std::sin (omega * i);
        }
        return 2.0 * std::sqrt (real * real + imaginary * imaginary) / length;
    }
}
