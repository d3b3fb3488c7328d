#include "NB1AudioProcessor.h"
#include "RealTimeFraction.h"

#include <benchmark/benchmark.h>

// NB-1's processBlock on 512-frame stereo blocks at 44.1 kHz with sixteen
// notes held (its eight voices busy) and the grain pool full.
static void BM_NB1_ProcessBlock_8VoicesFullPool (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    NB1AudioProcessor processor;
    for (const auto& [id, value] : { std::pair { "density", 160.0f }, { "grainsize", 400.0f }, { "attack", 0.05f } })
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    processor.prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int note = 0; note < 16; ++note)
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + note, 0.8f), 0);
    for (int block = 0; block < 100; ++block)
    {
        processor.processBlock (buffer, midi);
        midi.clear();
    }

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.counters["grains"] = processor.engine.activeGrainCount.load();
    reportRealTimeFraction (state, 512 / 44100.0);
}

// Building the six source tables for 96 kHz, as a prepareToPlay at a new rate does.
static void BM_NB1_SourceTables_96k (benchmark::State& state)
{
    GranularEngine engine;
    for (auto _ : state)
    {
        engine.sourcesReady = false;
        engine.prepareSources (96000.0);
        benchmark::DoNotOptimize (engine.sources[0].data());
    }
}

BENCHMARK (BM_NB1_ProcessBlock_8VoicesFullPool)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_NB1_SourceTables_96k)->Unit (benchmark::kMillisecond)->Iterations (3);
