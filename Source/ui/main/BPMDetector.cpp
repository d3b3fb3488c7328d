/*
 * Reduces a buffer to one tempo figure in three passes. It sums the squared samples per frame over
 * the channels, derives a loudness threshold from the mean and standard deviation of those
 * energies, then walks the frames for local maxima above it. The mean gap between successive peaks
 * gives the tempo.
 */
#include "ui/main/BPMDetector.h"

#include <cmath>
#include <vector>

float BPMDetector::detectBPM (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    // Writing the test as a negated comparison also rejects NaN; infinity needs the separate
    // check.
    if (numSamples <= frameLength || numChannels <= 0 || ! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return 0.0f;

    // A last frame that would end exactly at the end of the buffer is not taken.
    const int numFrames = (numSamples - 1) / frameLength;

    // A peak needs a neighbour on both sides. 1537 samples give three frames, 1536 only two.
    if (numFrames < 3)
        return 0.0f;

    std::vector<float> energies ((size_t) numFrames, 0.0f);
    const auto frameScale = 1.0f / (float) (numChannels * frameLength);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const float* samples = buffer.getReadPointer (channel);

        for (int frame = 0; frame < numFrames; ++frame)
        {
            const float* start = samples + frame * frameLength;
            float sum = 0.0f;

            for (int i = 0; i < frameLength; ++i)
                sum += start[i] * start[i];

            energies[(size_t) frame] += sum;
        }
    }

    float total = 0.0f;

    for (auto& energy : energies)
    {
        energy *= frameScale;
        total += energy;
    }

    const float mean = total / (float) numFrames;
    float spread = 0.0f;

    for (const auto energy : energies)
        spread += (energy - mean) * (energy - mean);

    const float threshold = mean + thresholdFactor * std::sqrt (spread / (float) numFrames);

    // Peaks never lie in neighbouring frames: each is louder than both neighbours.
    const auto rate = (float) sampleRate;
    float intervalSum = 0.0f;
    int numPeaks = 0;
    int previousPeak = 0;

    for (int i = 1; i < numFrames - 1; ++i)
    {
        const auto energy = energies[(size_t) i];

        // The comparisons are strict, so silence (energy and threshold both 0) and two equally
        // loud neighbouring frames yield no peak.
        if (energy > threshold && energy > energies[(size_t) i - 1] && energy > energies[(size_t) i + 1])
        {
            const int position = i * frameLength;

            if (numPeaks > 0)
                intervalSum += (float) (position - previousPeak) / rate;

            previousPeak = position;
            ++numPeaks;
        }
    }

    if (numPeaks < 2)
        return 0.0f;

    // Peaks 43 frames apart at 44100 Hz are 22016 samples or about 0.499 s apart, which gives
    // about 120.2.
    const float tempo = 60.0f / (intervalSum / (float) (numPeaks - 1));
    return juce::jlimit (minTempo, maxTempo, tempo);
}
