/*
 * Gives effect benchmarks a shared timing loop and a way to set parameters beforehand. The caller
 * owns the processor and keeps JUCE initialised; it sets values first, then calls
 * benchmarkProcessBlock, which prepares the processor itself.
 */
#pragma once

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "RealTimeFraction.h"

#include <functional>
#include <random>

/** Times one processor's processBlock on 512-frame stereo noise blocks at
    44.1 kHz; "realtime" is the share of one core the block takes. */
inline void benchmarkProcessBlock (benchmark::State& state, juce::AudioProcessor& processor)
{
    constexpr int blockSize = 512;
    constexpr double sampleRate = 44100.0;
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> source (2, blockSize);
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.25f, 0.25f);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            source.setSample (channel, i, noise (random));

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        /* The refill is not timed; without it each pass would process the last pass's output. */
        state.PauseTiming();
        buffer.makeCopyOf (source, true);
        state.ResumeTiming();
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRealTimeFraction (state, blockSize / sampleRate);
}

/* The value is in the parameter's own units, not a 0 to 1 fraction, and id must name an existing
   parameter. */
inline void setPlainValue (juce::AudioProcessorValueTreeState& tree, const char* id, float value)
{
    auto* parameter = tree.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
