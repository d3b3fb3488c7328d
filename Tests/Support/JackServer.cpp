#include "Support/JackServer.h"
#include "Support/SanitizerBuild.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
    /** True when a server of this name answers a client; jack_wait connects
        without starting a server of its own. */
    bool serverAnswers (const juce::String& name)
    {
        const auto answer = runProcess ({ "jack_wait", "-s", name, "-c" }, 5000);
        return answer.exitCode == 0 && answer.output.trim() == "running";
    }
}

// JACK keeps a machine-wide table of at most eight servers in shared memory and
// frees the entry of a server that died without unregistering (killed by a
// test's timeout, say) only when a server of the same name registers. Names
// used once would leave such entries for good, until every later server is
// refused with "Too many servers already active". So servers take their names
// from a small pool of slots, each held through a lock file while in use: a
// dead server's entry is reclaimed by the next server of its slot.
ScopedJackServer::SlotLock::SlotLock (int slotToTake)
{
    const auto path = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("wirebank-jack-slot-" + juce::String (slotToTake) + ".lock");
    fd = ::open (path.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0 && ::flock (fd, LOCK_EX | LOCK_NB) == 0)
    {
        slot = slotToTake;
        return;
    }
    if (fd >= 0)
        ::close (fd);
    fd = -1;
}

ScopedJackServer::SlotLock::~SlotLock()
{
    if (fd >= 0)
        ::close (fd);   // closing the descriptor drops the lock
}

ScopedJackServer::ScopedJackServer (int sampleRate, int periodFrames, int capturePorts, Cycles cycles)
{
    serverName = "wirebank-test-slot";   // named for its slot below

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
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) (120000 * wirebank::test::timeScale);
    int nextSlot = juce::Random::getSystemRandom().nextInt (slotCount);
    for (;;)
    {
        slotLock.reset();
        for (int tried = 0; tried < slotCount && slotLock == nullptr; ++tried)
        {
            auto candidate = std::make_unique<SlotLock> (nextSlot);
            nextSlot = (nextSlot + 1) % slotCount;
            if (candidate->isHeld())
                slotLock = std::move (candidate);
        }
        if (slotLock == nullptr)
        {
            if (juce::Time::getMillisecondCounter() > deadline)
            {
                log = "every JACK server slot stayed taken";
                return;
            }
            juce::Thread::sleep (200 + (int) (juce::Random::getSystemRandom().nextInt (300)));
            continue;
        }
        serverName = "wirebank-test-" + juce::String (slotLock->getSlot());
        ::setenv ("JACK_DEFAULT_SERVER", serverName.toRawUTF8(), 1);

        // A server that answers before ours starts is not ours (one started
        // outside the pool): its name is taken, and a test on it would share
        // another's graph. Another slot serves.
        if (serverAnswers (serverName))
        {
            if (juce::Time::getMillisecondCounter() > deadline)
            {
                log = "every free JACK server slot's name is taken by a server of another";
                return;
            }
            juce::Thread::sleep (100 + (int) (juce::Random::getSystemRandom().nextInt (200)));
            continue;
        }

        // A client gets 5 s (not the default half second) to answer the
        // server: on a loaded machine a slow test client would otherwise be
        // dropped from the graph or fail to open.
        juce::StringArray arguments { "jackd", "--no-realtime", "-t", "5000", "-n", serverName };
        if (cycles == Cycles::waitForEveryClient)
            arguments.add ("--sync");
        arguments.addArray ({ "-d", "dummy", "-r", juce::String (sampleRate), "-p", juce::String (periodFrames),
                              "-C", juce::String (capturePorts) });
        server = std::make_unique<ChildUnderTest> (arguments, logFile);
        if (! server->isStarted())
        {
            log = "jackd could not be started";
            return;
        }

        for (int attempt = 0; attempt < 50 && server->isRunning(); ++attempt)
        {
            if (serverAnswers (serverName))
            {
                running = server->isRunning();
                break;
            }
            juce::Thread::sleep (100);
        }

        // JACK refuses a name whose table entry names a live process. A dead
        // server's entry does so once its process id is reused, which on a
        // busy machine (ids wrap after 32768) happens within minutes.
        const auto refusal = logFile.loadFileAsString();
        if (running || ! (refusal.contains ("Too many servers already active") || refusal.contains ("server already active"))
            || juce::Time::getMillisecondCounter() > deadline)
            break;

        // Another slot may hold the entry of a dead server, which its name
        // reclaims, or a name no live process claims.
        server->stop();
        juce::Thread::sleep (100 + (int) (juce::Random::getSystemRandom().nextInt (200)));
    }

    log = logFile.loadFileAsString();
}

ScopedJackServer::~ScopedJackServer()
{
    if (server != nullptr)
        server->stop();
    slotLock.reset();

    logFile.deleteFile();

    if (hadDefaultServer)
        ::setenv ("JACK_DEFAULT_SERVER", previousDefaultServer.toRawUTF8(), 1);
    else
        ::unsetenv ("JACK_DEFAULT_SERVER");
}
