#include "Support/JackServer.h"

#include <atomic>
#include <cstdlib>
#include <unistd.h>

ScopedJackServer::ScopedJackServer (int sampleRate, int periodFrames)
{
    static std::atomic<int> serverCount { 0 };
    serverName = "wirebank-test-" + juce::String (::getpid()) + "-" + juce::String (++serverCount);

    if (const char* current = std::getenv ("JACK_DEFAULT_SERVER"))
    {
        hadDefaultServer = true;
        previousDefaultServer = current;
    }
    ::setenv ("JACK_DEFAULT_SERVER", serverName.toRawUTF8(), 1);
    ::setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);

    logFile = juce::File::createTempFile ("jackd.log");

    // JACK allows only a few servers per machine at once; when parallel tests
    // hold them all, this one waits for a place instead of failing.
    const auto deadline = juce::Time::getMillisecondCounter() + 120000;
    for (;;)
    {
        // A client gets 5 s (not the default half second) to answer the
        // server: on a loaded machine a slow test client would otherwise be
        // dropped from the graph or fail to open.
        server = std::make_unique<ChildUnderTest> (juce::StringArray { "jackd", "--no-realtime", "-t", "5000", "-n", serverName,
                                                                       "-d", "dummy",
                                                                       "-r", juce::String (sampleRate),
                                                                       "-p", juce::String (periodFrames) },
                                                   logFile);
        if (! server->isStarted())
        {
            log = "jackd could not be started";
            return;
        }

        // jack_wait connects without starting a server of its own.
        for (int attempt = 0; attempt < 50 && server->isRunning(); ++attempt)
        {
            const auto answer = runProcess ({ "jack_wait", "-s", serverName, "-c" }, 5000);
            if (answer.exitCode == 0 && answer.output.trim() == "running")
            {
                running = true;
                break;
            }
            juce::Thread::sleep (100);
        }

        if (running || ! logFile.loadFileAsString().contains ("Too many servers already active")
            || juce::Time::getMillisecondCounter() > deadline)
            break;

        server->stop();
        juce::Thread::sleep (500 + (int) (juce::Random::getSystemRandom().nextInt (500)));
    }

    log = logFile.loadFileAsString();
}

ScopedJackServer::~ScopedJackServer()
{
    if (server != nullptr)
        server->stop();

    logFile.deleteFile();

    if (hadDefaultServer)
        ::setenv ("JACK_DEFAULT_SERVER", previousDefaultServer.toRawUTF8(), 1);
    else
        ::unsetenv ("JACK_DEFAULT_SERVER");
}
