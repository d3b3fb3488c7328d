#pragma once

#include "Support/ProcessRunner.h"

#include <memory>

/** A real JACK server with the dummy backend under a private server name.
    While it lives, JACK_DEFAULT_SERVER names it, so JUCE's JACK device type
    and any JACK client of the test connect to it and to nothing else. The
    server is stopped by its process id when this object goes. Its device has
    capturePorts inputs and two outputs. */
class ScopedJackServer
{
public:
    /** JACK's default, asynchronous, cycle starts on time even while a client
        of the previous one has not finished; a client that did not run leaves
        its old output in its ports for the others to read again, and the input
        written for it is gone before it runs. A synchronous server waits for
        every client (up to the 5 s client timeout) before the next cycle, so
        clients that feed each other in a loop exchange every block exactly once. */
    enum class Cycles { onTime, waitForEveryClient };

    explicit ScopedJackServer (int sampleRate = 44100, int periodFrames = 512, int capturePorts = 2,
                               Cycles cycles = Cycles::onTime);
    ~ScopedJackServer();

    /** True once the server answered. */
    bool isRunning() const noexcept { return running; }

    const juce::String& getServerName() const noexcept { return serverName; }
    const juce::String& getLog() const noexcept { return log; }

private:
    static constexpr int slotCount = 8;   // JACK's own limit of servers per machine

    /** One slot of the pool of server names, held while its lock file is locked. */
    class SlotLock
    {
    public:
        explicit SlotLock (int slot);
        ~SlotLock();
        bool isHeld() const noexcept { return fd >= 0; }
        int getSlot() const noexcept { return slot; }

    private:
        int fd = -1, slot = -1;
        JUCE_DECLARE_NON_COPYABLE (SlotLock)
    };

    juce::String serverName;
    juce::String previousDefaultServer;
    bool hadDefaultServer = false;
    bool running = false;
    juce::String log;
    juce::File logFile;
    std::unique_ptr<SlotLock> slotLock;
    std::unique_ptr<ChildUnderTest> server;

    JUCE_DECLARE_NON_COPYABLE (ScopedJackServer)
};
