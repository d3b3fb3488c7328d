#include "LO1AudioProcessor.h"
#include "RealTimeFraction.h"

#include <benchmark/benchmark.h>

// LO-1's processBlock on 512-frame stereo blocks at 44.1 kHz with sixteen
// notes held (the one voice plays the newest), "Init" and a bright preset.
static void processWithPreset (benchmark::State& state, const char* preset)
{
    juce::ScopedJuceInitialiser_GUI juce;
    LO1AudioProcessor processor;
    processor.presetManager.loadPreset (preset);
    processor.prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int note = 0; note < 16; ++note)
        midi.addEvent (juce::MidiMessage::noteOn (1, 30 + 2 * note, 0.8f), note);
    processor.processBlock (buffer, midi);
    midi.clear();

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRealTimeFraction (state, 512 / 44100.0);
}

static void BM_LO1_ProcessBlock_Init (benchmark::State& state) { processWithPreset (state, "Init"); }
static void BM_LO1_ProcessBlock_Acid (benchmark::State& state) { processWithPreset (state, "Acid 303"); }

BENCHMARK (BM_LO1_ProcessBlock_Init)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_LO1_ProcessBlock_Acid)->Unit (benchmark::kMicrosecond);
