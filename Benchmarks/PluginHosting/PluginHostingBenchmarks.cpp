// What hosting a plug-in in the patch costs on top of the plug-in itself:
// the gain fixture called directly, as a graph block of a PluginModule and
// as a strip insert through processBuffer. 512-frame blocks at 44.1 kHz.
#include "FixtureGainInstance.h"
#include "RealTimeFraction.h"

#include "engine/PluginModule.h"
#include "graph/Pin.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;

    std::unique_ptr<juce::AudioPluginInstance> makeGain() { return makeFixtureGain (sampleRate, blockSize); }

    // Upstream end of the wiring in ModuleGraphBlock: two audio outputs whose first sample is set
    // to 0.5 once, in the constructor. The timed loop never calls process on it directly.
    struct Source : public Module
    {
        Source() : Module ("Source")
        {
            for (int i = 0; i < 2; ++i)
            {
                auto* pin = new Pin (Terminal::AUDIO);
                pin->buffer->getWritePointer (0)[0] = 0.5f;
                addPin (Terminal::OUT, pin);
            }
        }
    };

    /** A module hosting the gain fixture, or null (and the benchmark skipped). */
    std::unique_ptr<PluginModule> makeModule (benchmark::State& state)
    {
        auto module = std::make_unique<PluginModule> (sampleRate, blockSize);
        module->configurePins();
        module->install (makeGain(), sampleRate, blockSize);
        // A null instance after install means no plug-in was taken. The error is set before
        // returning null, so callers only have to test the pointer and leave.
        if (module->instance != nullptr)
            return module;

        state.SkipWithError ("the gain fixture did not load");
        return nullptr;
    }

    void InstanceDirect (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        auto plugin = makeGain();
        if (plugin == nullptr)
            return state.SkipWithError ("the gain fixture did not load");

        // No PluginModule stands around the plug-in in this case, so it is prepared here, before
        // its first processBlock.
        plugin->prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            // processBlock works in place: without this, each pass would take the previous output
            // as its input.
            buffer.clear();
            plugin->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        reportRealTimeFraction (state, blockSize / sampleRate);
    }

    void ModuleGraphBlock (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        auto module = makeModule (state);
        if (module == nullptr)
            return;

        Source source;
        // The links are entered on the receiving side only: pins 0 and 1 each point to one source
        // output. Pin 2, read in the loop, carries the module's output.
        module->pins[0]->connections.push_back (source.pins[0]);
        module->pins[1]->connections.push_back (source.pins[1]);

        for (auto _ : state)
        {
            module->process();
            benchmark::DoNotOptimize (module->pins[2]->buffer->getReadPointer (0));
        }

        reportRealTimeFraction (state, blockSize / sampleRate);
    }

    void ModuleInsertBuffer (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        auto module = makeModule (state);
        if (module == nullptr)
            return;

        juce::AudioBuffer<float> buffer (2, blockSize);
        long long position = 0;

        for (auto _ : state)
        {
            buffer.clear();
            module->processBuffer (buffer, position, true, false);
            // The play position moves on by one block per pass (0, 512, 1024), so the module is
            // given consecutive blocks rather than the same one again.
            position += blockSize;
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        reportRealTimeFraction (state, blockSize / sampleRate);
    }
}

// No Unit is set, so times print in nanoseconds, Google Benchmark's default.
BENCHMARK (InstanceDirect);
BENCHMARK (ModuleGraphBlock);
BENCHMARK (ModuleInsertBuffer);
