/*
 * Times control modules by wiring their pins together by hand and calling process() on each in
 * turn, with no engine or scheduler between them. Connections are raw Pin pointers from an input
 * to the output it reads, so the calling order decides whether a module sees this block's value or
 * the last one's. One benchmark pushes a changing number through a long chain, the other a
 * changing rotation through a small mesh pipeline. Set-up happens before the timed loop, and both
 * finish by reporting against the duration of one block.
 */
#include "graph/Module.h"
#include "graph/Pin.h"
#include "modules/control/AddValueModule.h"
#include "modules/control/AndModule.h"
#include "modules/control/AttenuverterModule.h"
#include "modules/control/CompareModule.h"
#include "modules/control/DonutModule.h"
#include "modules/control/GeometryModule.h"
#include "modules/control/MultiplyModule.h"
#include "modules/control/OrModule.h"
#include "modules/control/PublisherModule.h"
#include "modules/control/QuantizerModule.h"
#include "modules/control/SlewLimiterModule.h"
#include "modules/control/TransformGeometryModule.h"

#include "RealTimeFraction.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

// One 512-frame block at 44.1 kHz of a patch of 200 value, logic and
// quantiser modules wired in a chain, with 20 publishers reading along it.
// The counter "realtime" is the block's processing time as a fraction of its
// real-time duration (11.6 ms) on one core.
namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr double blockSeconds = blockSize / sampleRate;

// Holds the chain and the pin that feeds it. The first module keeps the address of source, so a
// patch has to stay where it was built.
struct ValuePatch
{
    ValuePatch()
    {
        source.direction = Terminal::OUT;
        Pin* previous = &source;

        // The eight kinds repeat in turn, 25 of each. Only pins[0] of a module is wired; its other
        // inputs stay unconnected.
        for (int i = 0; i < 200; ++i)
        {
            std::unique_ptr<Module> module;

            switch (i % 8)
            {
                case 0:  module = std::make_unique<AddValueModule>(); break;
                case 1:  module = std::make_unique<MultiplyModule>(); break;
                case 2:  module = std::make_unique<AttenuverterModule>(); break;
                case 3:  module = std::make_unique<QuantizerModule>(); break;
                case 4:  module = std::make_unique<SlewLimiterModule> (sampleRate, blockSize); break;
                case 5:  module = std::make_unique<CompareModule>(); break;
                case 6:  module = std::make_unique<OrModule>(); break;
                default: module = std::make_unique<AndModule>(); break;
            }

            module->configurePins();
            module->pins[0]->connections.push_back (previous);

            // The first output pin found feeds the next module; later outputs are ignored.
            for (auto* pin : module->pins)
                if (pin->direction == Terminal::OUT)
                {
                    previous = pin;
                    break;
                }

            if (i % 10 == 0)
            {
                // Made for i = 0, 10, ... 190, giving the distinct topics bench0 to bench19. It
                // enters the list ahead of the module it listens to, and so is processed before it
                // in each block.
                auto publisher = std::make_unique<PublisherModule>();
                publisher->configurePins();
                publisher->setTopic ("bench" + juce::String (i / 10));
                publisher->pins[0]->connections.push_back (previous);
                modules.push_back (std::move (publisher));
            }

            // Moving the unique_ptr leaves the module and its pins in place, so pin pointers taken
            // earlier stay valid as the vector grows.
            modules.push_back (std::move (module));
        }
    }

    // Declared first so that JUCE is up before the modules are built and shuts down after they are
    // destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    Pin source { Terminal::VALUE };
    std::vector<std::unique_ptr<Module>> modules;
};

void valueModuleBlock (benchmark::State& state)
{
    ValuePatch patch;
    float input = 0.0f;

    for (auto _ : state)
    {
        // A changing input, so publishers notify and slews move every block.
        patch.source.value = input;
        input += 0.37f;

        for (auto& module : patch.modules)
            module->process();

        // Makes the compiler treat the modules' writes as observed, so the work can't be optimised
        // away.
        benchmark::ClobberMemory();
    }

    reportRealTimeFraction (state, blockSeconds);
}

// A torus (561 vertices) turned by a rotation that changes every block, so
// the transform rebuilds its mesh in each one, shown by a geometry view.
void torusTransformedEveryBlock (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    DonutModule donut;
    TransformGeometryModule transform;
    GeometryModule view;

    // Pins have to be configured before they are indexed below. The casts give the braced list a
    // single element type.
    for (Module* module : { (Module*) &donut, (Module*) &transform, (Module*) &view })
        module->configurePins();

    Pin rotation { Terminal::VECTOR };
    rotation.direction = Terminal::OUT;
    transform.pins[0]->connections.push_back (donut.pins[0]);
    transform.pins[2]->connections.push_back (&rotation);
    view.pins[3]->connections.push_back (transform.pins[4]);
    float angle = 0.0f;

    for (auto _ : state)
    {
        // Advanced before use: the first block turns by (1, 0.5, 0), the second by (2, 1, 0).
        angle += 1.0f;
        rotation.vectorValue = { angle, angle * 0.5f, 0.0f };
        // Source before consumer, so the view gets the mesh transformed in this same block.
        donut.process();
        transform.process();
        view.process();
        benchmark::ClobberMemory();
    }

    reportRealTimeFraction (state, blockSeconds);
}
}

BENCHMARK (valueModuleBlock);
BENCHMARK (torusTransformedEveryBlock);
