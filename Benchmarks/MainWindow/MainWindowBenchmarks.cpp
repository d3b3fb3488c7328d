// The main window's 40 ms status tick as a fraction of its period, the
// start-up of the built application in an empty home until its window is
// mapped on the X display, and the application's CPU time at rest on a JACK
// dummy server, before and after playing (needs DISPLAY, xdotool and jackd;
// run under xvfb-run).

#include "RealTimeFraction.h"

#include "project/Project.h"
#include "ui/main/MainComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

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

namespace
{
    /** A child process whose id we know, for reading its CPU time. */
    struct Child
    {
        explicit Child (const std::vector<std::string>& arguments)
        {
            pid = ::fork();
            if (pid == 0)
            {
                std::vector<char*> argv;
                for (const auto& argument : arguments)
                    argv.push_back (const_cast<char*> (argument.c_str()));
                argv.push_back (nullptr);
                ::execvp (argv[0], argv.data());
                ::_exit (127);
            }
        }

        ~Child()
        {
            if (pid <= 0)
                return;
            ::kill (pid, SIGTERM);
            for (int waited = 0; waited < 5000 && ::waitpid (pid, nullptr, WNOHANG) == 0; waited += 10)
                ::usleep (10000);
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }

        /** User and system time so far, in seconds; negative when it cannot be read. */
        double cpuSeconds() const
        {
            std::ifstream stat ("/proc/" + std::to_string (pid) + "/stat");
            std::string text ((std::istreambuf_iterator<char> (stat)), std::istreambuf_iterator<char>());
            const auto afterName = text.rfind (')');
            if (afterName == std::string::npos)
                return -1.0;

            // Fields after the name: state is the 3rd field, utime the 14th, stime the 15th.
            std::istringstream fields (text.substr (afterName + 2));
            std::string field;
            double ticks = 0.0;
            for (int index = 3; index <= 15 && fields >> field; ++index)
                if (index >= 14)
                    ticks += std::stod (field);
            return ticks / (double) ::sysconf (_SC_CLK_TCK);
        }

        pid_t pid = -1;
    };

    void pressSpace()
    {
        juce::ChildProcess key;
        if (key.start (juce::StringArray { "xdotool", "search", "--onlyvisible", "--name", "^Wirebank$", "windowactivate", "--sync", "key", "space" }))
            key.waitForProcessToFinish (10000);
    }

    /** Share of one core the application takes over seconds of wall time. */
    double coreShare (const Child& app, double seconds)
    {
        const auto cpuBefore = app.cpuSeconds();
        const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
        juce::Thread::sleep ((int) (seconds * 1000.0));
        const auto cpu = app.cpuSeconds() - cpuBefore;
        return cpu / ((juce::Time::getMillisecondCounterHiRes() - wallBefore) / 1000.0);
    }

    // The window left open with nothing playing: its CPU time over 20 s once
    // start-up is over, then the same after five seconds of playing and a stop.
    void idleCostAtRest (benchmark::State& state)
    {
        if (std::getenv ("DISPLAY") == nullptr)
        {
            state.SkipWithError ("no X display (run under xvfb-run)");
            return;
        }

        for (auto _ : state)
        {
            TemporaryHome home;
            const auto serverName = "wirebank-idle-" + std::to_string (::getpid());
            Child jack ({ "jackd", "--no-realtime", "-n", serverName, "-d", "dummy", "-r", "48000", "-p", "512" });
            ::setenv ("JACK_DEFAULT_SERVER", serverName.c_str(), 1);
            juce::Thread::sleep (1000);

            Child app ({ WIREBANK_APP_PATH });
            const auto start = juce::Time::getMillisecondCounterHiRes();
            while (! windowIsMapped() && juce::Time::getMillisecondCounterHiRes() - start < 30000.0)
                juce::Thread::sleep (50);
            juce::Thread::sleep (10000);   // start-up settles: devices, scans, first layout

            const auto atRest = coreShare (app, 20.0);
            pressSpace();
            juce::Thread::sleep (5000);
            pressSpace();
            juce::Thread::sleep (2000);
            const auto afterPlaying = coreShare (app, 20.0);
            ::unsetenv ("JACK_DEFAULT_SERVER");

            if (atRest < 0.0 || afterPlaying < 0.0)
            {
                state.SkipWithError ("the application's CPU time could not be read");
                return;
            }

            state.counters["core_percent_at_rest"] = 100.0 * atRest;
            state.counters["core_percent_after_playing"] = 100.0 * afterPlaying;
            state.SetIterationTime (atRest);
        }
    }
}

BENCHMARK (statusTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (startUpToMappedWindow)->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
BENCHMARK (idleCostAtRest)->UseManualTime()->Iterations (1)->Unit (benchmark::kSecond);
