#pragma once

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "RealTimeFraction.h"

/** A drum synthesizer's processBlock on 512-frame stereo blocks at 44.1 kHz
    with its voice retriggered at the start of every block, so it sounds all
    the time; "realtime" is the fraction of one core. */
template <typename Processor>
void benchmarkRetriggeredBlocks (benchmark::State& state)
{
    constexpr int blockSize = 512;
    constexpr double sampleRate = 44100.0;

    juce::ScopedJuceInitialiser_GUI juce;
    Processor processor;
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 110), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 90), blockSize / 2);

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRealTimeFraction (state, blockSize / sampleRate);
}
