// The application log: one line logged from a worker thread (to the file and
// the in-memory buffer), and one poll of the log panel over a full buffer.

#include "app/LogView.h"
#include "app/WirebankLogger.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <thread>

namespace
{
    // The log file goes to a temporary application-data folder, not the user's.
    struct TemporaryConfig
    {
        TemporaryConfig()
        {
            previous = juce::SystemStats::getEnvironmentVariable ("HOME", {});
            home.createDirectory();
            ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        }

        ~TemporaryConfig()
        {
            WirebankLogger::get().closeLogFile();
            ::setenv ("HOME", previous.toRawUTF8(), 1);
            home.deleteRecursively();
        }

        juce::File home { juce::File::createTempFile ("logbench") };
        juce::String previous;
    };

    void logLineFromAWorkerThread (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;  // components and timers need the message manager
        TemporaryConfig config;
        auto& logger = WirebankLogger::get();
        logger.openLogFile ("Wirebank", "bench");
        juce::int64 total = 0;

        std::thread worker ([&]
        {
            for (auto _ : state)
                logger.logMessage ("Worker line with a few words of text " + juce::String (++total));
        });

        worker.join();
    }

    void pollLogPanelOverAFullBuffer (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;  // components and timers need the message manager
        auto& logger = WirebankLogger::get();

        for (int i = 0; i < WirebankLogger::maxBufferedLines; ++i)
            logger.logMessage ("buffered line " + juce::String (i));

        for (auto _ : state)
        {
            state.PauseTiming();
            auto view = std::make_unique<LogView>();
            state.ResumeTiming();

            benchmark::DoNotOptimize (view->poll());

            state.PauseTiming();
            view = nullptr;
            state.ResumeTiming();
        }
    }

    void pollLogPanelWithNothingNew (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;  // components and timers need the message manager
        auto& logger = WirebankLogger::get();

        for (int i = 0; i < WirebankLogger::maxBufferedLines; ++i)
            logger.logMessage ("buffered line " + juce::String (i));

        LogView view;
        view.poll();

        for (auto _ : state)
            benchmark::DoNotOptimize (view.poll());
    }
}

BENCHMARK (logLineFromAWorkerThread)->Unit (benchmark::kMicrosecond)->UseRealTime();
BENCHMARK (pollLogPanelOverAFullBuffer)->Unit (benchmark::kMillisecond);
BENCHMARK (pollLogPanelWithNothingNew)->Unit (benchmark::kMicrosecond);
