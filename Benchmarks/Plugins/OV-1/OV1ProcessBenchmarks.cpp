#include "OV1AudioProcessor.h"
#include "RealTimeFraction.h"

#include <benchmark/benchmark.h>

// OV-1's processBlock on 512-frame stereo blocks at 44.1 kHz with sixteen
// notes held in its sixteen voices, the whole effect chain running.
static void BM_OV1_ProcessBlock_16Voices (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    OV1AudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int note = 0; note < 16; ++note)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + 3 * note, 0.8f), 0);
    processor.processBlock (buffer, midi);
    midi.clear();

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRealTimeFraction (state, 512 / 44100.0);
}

BENCHMARK (BM_OV1_ProcessBlock_16Voices)->Unit (benchmark::kMicrosecond);
