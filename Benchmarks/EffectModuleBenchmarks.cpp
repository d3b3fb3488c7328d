#include "graph/Pin.h"
#include "modules/sound/ReverbModule.h"
#include "modules/sound/StereoSVFilterModule.h"
#include "modules/sound/VocoderModule.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

// The cost of one 512-frame block at 44.1 kHz through the heavier effect modules,
// reported as the fraction of the block's real-time duration (11.6 ms) that it
// takes ("realtime" counter; 0.01 = 1 % of one core).
namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;
constexpr double blockSeconds = blockSize / rate;

/** A module fed with noise and a tone on every audio input, as the catalogue builds it. */
template <typename ModuleType>
struct Rig
{
    explicit Rig (std::vector<int> audioInputs, std::vector<std::pair<int, float>> values = {})
    {
        module = std::make_unique<ModuleType> (rate, blockSize);
        module->index = 1;
        module->configurePins();
        module->setSampleRate ((float) rate);
        module->setBuffersize (blockSize);

        juce::Random random (3);
        for (size_t i = 0; i < audioInputs.size(); ++i)
        {
            auto& source = sources.emplace_back (std::make_unique<Pin> (Terminal::AUDIO));
            source->direction = Terminal::OUT;
            auto* data = source->buffer->getWritePointer (0);
            for (int s = 0; s < blockSize; ++s)
                data[s] = 0.3f * std::sin (0.05f * (float) (s * (int) (i + 1))) + 0.2f * (random.nextFloat() - 0.5f);
            module->pins[(size_t) audioInputs[i]]->connections.push_back (source.get());
        }

        for (const auto& [pin, value] : values)
        {
            auto& source = sources.emplace_back (std::make_unique<Pin> (Terminal::VALUE));
            source->direction = Terminal::OUT;
            source->value = value;
            module->pins[(size_t) pin]->connections.push_back (source.get());
        }
    }

    std::unique_ptr<ModuleType> module;
    std::vector<std::unique_ptr<Pin>> sources;
};

template <typename ModuleType>
void runBlocks (benchmark::State& state, Rig<ModuleType>& rig)
{
    double seconds = 0.0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        rig.module->process();
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        benchmark::ClobberMemory();
    }

    state.counters["realtime"] = seconds / (double) state.iterations() / blockSeconds;
}
}

static void BM_StereoSVFilterBlock (benchmark::State& state)
{
    // Drive on, so the per-sample saturation is part of the cost.
    Rig<StereoSVFilterModule> rig ({ StereoSVFilterModule::inLeft, StereoSVFilterModule::inRight },
                                   { { StereoSVFilterModule::fPin, 1200.0f }, { StereoSVFilterModule::drivePin, 0.5f } });
    runBlocks (state, rig);
}
BENCHMARK (BM_StereoSVFilterBlock);

static void BM_VocoderBlock (benchmark::State& state)
{
    Rig<VocoderModule> rig ({ VocoderModule::modulatorPin, VocoderModule::carrierPin });
    runBlocks (state, rig);
}
BENCHMARK (BM_VocoderBlock);

static void BM_ReverbBlock (benchmark::State& state)
{
    Rig<ReverbModule> rig ({ ReverbModule::inLeft, ReverbModule::inRight });
    runBlocks (state, rig);
}
BENCHMARK (BM_ReverbBlock);
