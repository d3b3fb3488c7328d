/*
 * Measures how long sound modules take to process a block. Each benchmark configures its modules,
 * supplies the 128 notes before timing starts, calls process() once per iteration and ends with
 * reportRealTimeFraction(). The oscillators take their notes from a pin connected to pins[2],
 * while the envelope receives them as events. Connections hold plain pointers, so a source pin
 * must stay alive while the module it feeds is processing.
 */
#include "graph/Event.h"
#include "graph/Pin.h"
#include "modules/sound/ADSRModule.h"
#include "modules/sound/OscillatorModule.h"
#include "modules/sound/SuperSawModule.h"
#include "modules/sound/dsp/Sawtooth.h"
#include "modules/sound/dsp/Sine.h"

#include "RealTimeFraction.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

// The cost of one 512-frame block at 44.1 kHz with all 128 notes sounding. The
// counter "realtime" is the block's processing time as a fraction of its real-time
// duration (512 / 44100 s = 11.6 ms) on one core.
namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr double blockSeconds = blockSize / sampleRate;


// A constant gate source: an output pin holding 0.5 for notes 0 to 127, whose address goes into a
// module's input connections.
struct AllNotes
{
    AllNotes()
    {
        pin.direction = Terminal::OUT;
        for (int note = 0; note < 128; ++note)
            pin.setNoteData (note, 0.5f, true);
    }

    Pin pin { Terminal::VALUE };
};

// Sends one GATE event per note and no release afterwards, so a single call before the loop has to
// serve the whole run.
void gateAllNotes (ADSRModule& envelope)
{
    for (int note = 0; note < 128; ++note)
    {
        auto* event = new Event();
        event->type = Event::GATE;
        event->note = note;
        event->value = 100;
        envelope.eventReceived (event);
    }
}

template <typename Shape>
void oscillatorBlock (benchmark::State& state)
{
    // Declared first so that it is destroyed last, after the module and its pins.
    juce::ScopedJuceInitialiser_GUI juce;
    OscillatorModule<Shape> module (sampleRate, blockSize, nullptr);
    module.configurePins();
    AllNotes gate;
    module.pins[2]->connections.push_back (&gate.pin);

    for (auto _ : state)
    {
        module.process();
        // Marks the output as used, so the compiler cannot discard the work that produced it.
        benchmark::DoNotOptimize (module.pins[3]->buffer->getReadPointer (0));
    }

    reportRealTimeFraction (state, blockSeconds);
}

void BM_Sine128Voices (benchmark::State& state) { oscillatorBlock<Sine> (state); }
void BM_Sawtooth128Voices (benchmark::State& state) { oscillatorBlock<Sawtooth> (state); }

void BM_SuperSaw128Voices (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    SuperSawModule module (sampleRate, blockSize);
    module.configurePins();
    AllNotes gate;
    module.pins[2]->connections.push_back (&gate.pin);

    for (auto _ : state)
    {
        module.process();
        // The output is read from pins[6] here, against pins[3] on the oscillators.
        benchmark::DoNotOptimize (module.pins[6]->buffer->getReadPointer (0));
    }

    reportRealTimeFraction (state, blockSeconds);
}

void BM_ADSR128Voices (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ADSRModule envelope (sampleRate, blockSize);
    envelope.configurePins();
    gateAllNotes (envelope);

    for (auto _ : state)
    {
        envelope.process();
        benchmark::DoNotOptimize (envelope.pins[5]->data);
    }

    reportRealTimeFraction (state, blockSeconds);
}

// The pairing the aim is stated for: 128 sine voices shaped by their envelopes.
void BM_Sine128VoicesWithEnvelopes (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ADSRModule envelope (sampleRate, blockSize);
    envelope.configurePins();
    OscillatorModule<Sine> sine (sampleRate, blockSize, nullptr);
    sine.configurePins();
    // The envelope's output takes the place of the constant AllNotes pin.
    sine.pins[2]->connections.push_back (envelope.pins[5]);
    gateAllNotes (envelope);

    for (auto _ : state)
    {
        // The envelope runs first so that the oscillator reads this block's values, not the
        // previous block's.
        envelope.process();
        sine.process();
        benchmark::DoNotOptimize (sine.pins[3]->buffer->getReadPointer (0));
    }

    reportRealTimeFraction (state, blockSeconds);
}
}

// With no Unit() given, times are shown in nanoseconds, the library's default.
BENCHMARK (BM_Sine128Voices);
BENCHMARK (BM_Sawtooth128Voices);
BENCHMARK (BM_SuperSaw128Voices);
BENCHMARK (BM_ADSR128Voices);
BENCHMARK (BM_Sine128VoicesWithEnvelopes);
