#pragma once

#include "RealTimeFraction.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <random>

/** In-process processBlock timing of a plug-in processor on 512-frame stereo
    blocks of noise at 44.1 kHz, reported as a fraction of real time. */
namespace ProcessBlockTiming
{
    constexpr int blockSize = 512;
    constexpr double sampleRate = 44100.0;

    /** Sets a parameter of a processor with a member `apvts` to a value in its own units. */
    template <typename Processor>
    void setValue (Processor& processor, const char* parameterId, float value)
    {
        auto* parameter = processor.apvts.getParameter (parameterId);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** One block of stereo noise at -12 dBFS peak, the same in every run. */
    inline juce::AudioBuffer<float> noiseBlock()
    {
        juce::AudioBuffer<float> source (2, blockSize);
        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-0.25f, 0.25f);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                source.setSample (channel, i, noise (random));
        return source;
    }

    /** Times processBlock on fresh copies of the noise; betweenBlocks runs untimed before each block. */
    inline void timeBlocks (benchmark::State& state, juce::AudioProcessor& processor, const std::function<void()>& betweenBlocks = {})
    {
        const auto source = noiseBlock();
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (auto _ : state)
        {
            if (betweenBlocks)
            {
                state.PauseTiming();
                betweenBlocks();
                state.ResumeTiming();
            }
            buffer.makeCopyOf (source, true);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        reportRealTimeFraction (state, blockSize / sampleRate);
    }
}
