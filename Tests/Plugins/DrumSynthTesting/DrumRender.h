#pragma once

#include "DrumSynthProcessor.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

/** Rendering and measuring helpers for the drum synthesizers' tests: hits
    played through processBlock in 512-frame blocks, and the measurements the
    tests assert on (level, silence, frequency). */
namespace DrumRender
{
    inline void setParameter (DrumSynthProcessor& processor, const juce::String& parameterId, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter (parameterId);
        ASSERT_NE (parameter, nullptr) << parameterId;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    inline float valueOf (DrumSynthProcessor& processor, const juce::String& parameterId)
    {
        return processor.apvts.getRawParameterValue (parameterId)->load();
    }

    struct Rendered
    {
        std::vector<float> left, right;
    };

    /** Prepares at the rate, plays a note-on with the velocity byte at `position`
        of the first block and renders the seconds that follow (both channels). */
    inline Rendered renderHit (DrumSynthProcessor& processor, double sampleRate, int velocityByte, double seconds,
                               int position = 0, int blockSize = 512)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        Rendered out;
        const auto total = (int) (seconds * sampleRate);
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int done = 0; done < total; done += blockSize)
        {
            juce::MidiBuffer midi;
            if (done == 0 && velocityByte > 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) velocityByte), position);
            processor.processBlock (buffer, midi);
            for (int i = 0; i < blockSize && done + i < total; ++i)
            {
                out.left.push_back (buffer.getSample (0, i));
                out.right.push_back (buffer.getSample (1, i));
            }
        }
        return out;
    }

    inline double rms (const std::vector<float>& samples, size_t begin = 0, size_t end = SIZE_MAX)
    {
        end = std::min (end, samples.size());
        double sum = 0.0;
        for (auto i = begin; i < end; ++i)
            sum += (double) samples[i] * samples[i];
        return end > begin ? std::sqrt (sum / (double) (end - begin)) : 0.0;
    }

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
        std::vector<float> data (2 * size, 0.0f);
        for (int i = 0; i < size && begin + (size_t) i < samples.size(); ++i)
            data[(size_t) i] = samples[begin + (size_t) i] * (0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / size));
        fft.performFrequencyOnlyForwardTransform (data.data());

        double weighted = 0.0, total = 0.0;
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
