// The main window's 40 ms status tick as a fraction of its period, and the
// start-up of the built application in an empty home until its window is
// mapped on the X display (needs DISPLAY and xdotool; run under xvfb-run).

#include "RealTimeFraction.h"

#include "project/Project.h"
#include "ui/main/MainComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
    /** Points HOME at a fresh folder for the benchmark's lifetime. */
    struct TemporaryHome
    {
        TemporaryHome()
        {
            folder.createDirectory();
            previous = std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "";
            setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~TemporaryHome()
        {
            setenv ("HOME", previous.toRawUTF8(), 1);
            folder.deleteRecursively();
        }

        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("wirebank-bench-home", {}, false) };
        juce::String previous;
    };

    void statusTick (benchmark::State& state)
    {
        TemporaryHome home;
        juce::ScopedJuceInitialiser_GUI juce;
        {
            juce::AudioDeviceManager devices;   // no device: the tick's own cost
            MainComponent main (devices);

            for (auto _ : state)
                main.updateStatus();

            reportRealTimeFraction (state, MainComponent::statusTickMs / 1000.0);
        }
    }

    bool windowIsMapped()
    {
        juce::ChildProcess search;
        if (! search.start (juce::StringArray { "xdotool", "search", "--onlyvisible", "--name", "^Wirebank$" }))
            return false;

        return search.readAllProcessOutput().trim().isNotEmpty();
    }

    void startUpToMappedWindow (benchmark::State& state)
    {
        if (std::getenv ("DISPLAY") == nullptr)
        {
            state.SkipWithError ("no X display (run under xvfb-run)");
            return;
        }

        for (auto _ : state)
        {
            TemporaryHome home;
            juce::ChildProcess app;
            const auto start = juce::Time::getMillisecondCounterHiRes();

            if (! app.start (juce::StringArray { WIREBANK_APP_PATH }, 0))
            {
                state.SkipWithError ("could not start the application");
                return;
            }

            bool mapped = false;
            while (! mapped && juce::Time::getMillisecondCounterHiRes() - start < 30000.0 && app.isRunning())
            {
                mapped = windowIsMapped();
                if (! mapped)
                    juce::Thread::sleep (10);
            }

            const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
            app.kill();
            app.waitForProcessToFinish (5000);

            if (! mapped)
            {
                state.SkipWithError ("the window did not appear");
                return;
            }

            state.SetIterationTime (seconds);
        }
    }
}

BENCHMARK (statusTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (startUpToMappedWindow)->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
